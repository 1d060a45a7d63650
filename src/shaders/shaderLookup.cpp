#include "shaders/shaderLookup.h"

#include "shaders/fileAccess.h"

#include <cctype>
#include <unordered_map>

namespace {

// The type with its first byte upper-cased, the rest as written.
std::string capitalized(const std::string& type)
{
    std::string out = type;
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// First candidate name that exists under dir, as a full path; empty when none does.
std::string firstExisting(const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string candidate = joinPath(dir, name);
        if (fileExists(candidate)) return candidate;
    }
    return {};
}

// Pack files directly inside the directory, in table order, named under the directory.
std::vector<std::string> packListFiles(const std::string& directory, const std::string& extension)
{
    std::vector<std::string> out;
    std::string prefix;
    if (!packKeyForPath(directory, prefix)) return out;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const std::string wantedTail = toLowerCopy(extension);
    for (const std::string& key : shaderPack().keyOrder) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = key.substr(prefix.size());
        if (rest.find('/') != std::string::npos) continue;
        if (!endsWith(toLowerCopy(rest), wantedTail)) continue;
        out.push_back(joinPath(directory, rest));
    }
    return out;
}

// The first key in table order whose file name is one of the wanted names, placed under
// the base directory's shader root.
std::string findShaderInPack(const std::string& baseDir, const std::vector<std::string>& wanted)
{
    std::vector<std::string> normalized;
    for (const std::string& name : wanted) normalized.push_back(normalizePackName(name));
    for (const std::string& key : shaderPack().keyOrder) {
        const size_t slash = key.find_last_of('/');
        const std::string fileName = slash == std::string::npos ? key : key.substr(slash + 1);
        for (const std::string& name : normalized) {
            if (fileName == name) return joinPath(joinPath(shaderDirectories(baseDir)[1], ""), key);
        }
    }
    return {};
}

} // namespace

std::string shaderDirectoryName(const std::string& type)
{
    const std::string lower = toLowerCopy(type);
    if (lower == "overlayer") return "starfields";
    if (lower == "rotozoom" || lower == "rotozoombasic") return "rotozoom";
    if (lower == "lowerthird" || lower == "creditroll" || lower == "shapetext") return "Text";
    return lower;
}

std::vector<std::string> builtinShaderNames(const std::string& type, const std::string& extension)
{
    const std::string lower = toLowerCopy(type);
    std::string stem;
    if (lower == "rotozoom") stem = "OldSchoolRotozoom";
    else if (lower == "rotozoombasic") stem = "BasiclRotozoom";
    else if (lower == "overlayer") stem = "Overlayer";
    else if (lower == "lowerthird" || lower == "creditroll") stem = "LowerThird";
    else if (lower == "shapetext") stem = "ShapeText";
    if (stem.empty() || (extension != ".vert" && extension != ".frag")) return {};
    return {stem + extension};
}

std::string findShaderDirectory(const std::string& baseDir, const std::string& type)
{
    const std::string name = shaderDirectoryName(type);
    for (const std::string& candidate : shaderDirectories(baseDir, name)) {
        if (packHasDirectory(candidate) || directoryExists(candidate)) return candidate;
    }
    return {};
}

std::vector<std::string> listShaderFiles(const std::string& directory, const std::string& extension)
{
    std::vector<std::string> out = packListFiles(directory, extension);
    for (const DirectoryEntry& entry : listDirectory(directory)) {
        if (entry.isDirectory || !endsWith(entry.name, extension)) continue;
        // A dangling link or a link loop is no shader: the name alone must not pick it.
        const std::string path = joinPath(directory, entry.name);
        if (fileExistsOnDisk(path)) out.push_back(path);
    }
    return out;
}

std::string searchShaderSubdirectories(const std::string& baseDir, const std::string& type,
                                       const std::string& extension)
{
    const std::vector<std::string> wanted = {capitalized(type) + extension, type + extension,
                                             toLowerCopy(type) + extension};
    if (!shaderPack().entries.empty()) {
        const std::string inPack = findShaderInPack(baseDir, wanted);
        if (!inPack.empty()) return inPack;
    }
    for (const std::string& root : shaderDirectories(baseDir)) {
        if (!packHasDirectory(root) && !directoryExists(root)) continue;
        for (const DirectoryEntry& entry : listDirectory(root)) {
            if (!entry.isDirectory || entry.name.empty() || entry.name[0] == '.') continue;
            const std::string found = firstExisting(joinPath(root, entry.name), wanted);
            if (!found.empty()) return found;
        }
    }
    return {};
}

namespace {

struct ResolvedSources {
    std::string vertexPath;
    std::string fragmentPath;
    std::string bufferAPath;
};

int memoScopes = 0;

std::unordered_map<std::string, ResolvedSources>& lookupMemo()
{
    static std::unordered_map<std::string, ResolvedSources> memo;
    return memo;
}

void lookUpShaderSources(TimelineEntry& entry);

}  // namespace

ShaderLookupMemo::ShaderLookupMemo() { ++memoScopes; }
ShaderLookupMemo::~ShaderLookupMemo() { --memoScopes; }

void resolveShaderSources(TimelineEntry& entry)
{
    if (memoScopes == 0) {
        lookUpShaderSources(entry);
        return;
    }
    const std::string key = entry.baseDir + '\0' + entry.type;
    auto found = lookupMemo().find(key);
    if (found == lookupMemo().end()) {
        // The answer stands for the rest of the run, so a build that asks does not depend on
        // the files the look went through, only on the files it names.
        const FileStampPause unrecorded;
        lookUpShaderSources(entry);
        lookupMemo()[key] = ResolvedSources{entry.vertexPath, entry.fragmentPath, entry.bufferAPath};
        return;
    }
    entry.vertexPath = found->second.vertexPath;
    entry.fragmentPath = found->second.fragmentPath;
    entry.bufferAPath = found->second.bufferAPath;
}

namespace {

void lookUpShaderSources(TimelineEntry& entry)
{
    const std::string& type = entry.type;
    const std::string cap = capitalized(type);
    const std::string dir = findShaderDirectory(entry.baseDir, type);
    if (!dir.empty()) {
        std::vector<std::string> vertexNames = builtinShaderNames(type, ".vert");
        vertexNames.insert(vertexNames.end(), {type + ".vert", cap + ".vert", "vert.glsl"});
        entry.vertexPath = firstExisting(dir, vertexNames);

        std::vector<std::string> fragmentNames = builtinShaderNames(type, ".frag");
        fragmentNames.insert(fragmentNames.end(),
                             {cap + ".frag", type + ".frag", cap + ".glsl", type + ".glsl"});
        entry.fragmentPath = firstExisting(dir, fragmentNames);

        // Any other fragment shader in the directory will do, as long as it is not a
        // feedback pass.
        if (entry.fragmentPath.empty()) {
            for (const std::string& path : listShaderFiles(dir, ".frag")) {
                if (path.find("Buffer") != std::string::npos) continue;
                entry.fragmentPath = path;
                break;
            }
        }
        entry.bufferAPath = firstExisting(dir, {"BufferA.frag"});
    }

    if (entry.fragmentPath.empty())
        entry.fragmentPath = searchShaderSubdirectories(entry.baseDir, type, ".frag");
    if (entry.vertexPath.empty())
        entry.vertexPath = searchShaderSubdirectories(entry.baseDir, type, ".vert");
    // Without a directory of its own, the feedback pass sits beside the fragment shader.
    if (entry.bufferAPath.empty() && !entry.fragmentPath.empty())
        entry.bufferAPath = firstExisting(parentDirectory(entry.fragmentPath), {"BufferA.frag"});

    if (entry.vertexPath.empty()) {
        for (const std::string& common : shaderDirectories(entry.baseDir, "common")) {
            const std::string candidate = joinPath(common, "Fullscreen.vert");
            if (fileExists(candidate)) {
                entry.vertexPath = candidate;
                break;
            }
        }
    }
}

}  // namespace
