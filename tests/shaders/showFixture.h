#pragma once
// Show folders for the shader lookup tests: files on disk, and a pack set up as its loader
// would leave it, so these tests do not depend on reading a pack file.

#include "shaders/fileAccess.h"
#include "support/testSupport.h"

#include <string>
#include <vector>

// Roots are set even with no names: that is the state of every run without a pack file.
// Names go into the table in the order given.
inline void fillPack(const TempDir& dir, const std::vector<std::string>& names)
{
    ShaderPack& pack = shaderPack();
    pack.loaded = true;
    pack.packRoots = {normalizePackName(dir.path("LumivistaResources/assets/shaders/")),
                      normalizePackName(dir.path("assets/shaders/"))};
    for (const std::string& name : names) {
        const std::string key = normalizePackName(name);
        if (pack.entries.emplace(key, "// " + key).second) pack.keyOrder.push_back(key);
    }
}

// Files named with a trailing slash become empty directories.
inline void writeShow(const TempDir& dir, const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        if (!file.empty() && file.back() == '/') dir.makeDir(file);
        else dir.write(file, "// " + file);
    }
}

// The path relative to the show folder, so a mismatch reads as the show's layout.
inline std::string relative(const TempDir& dir, const std::string& path)
{
    const std::string prefix = dir.root + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path.empty() ? path : "(outside the show) " + path;
}
