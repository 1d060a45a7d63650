#pragma once
// Paths and whole-file reads used by every part of the player, with the shader pack
// overlaid on the two shader roots: a source held only in the pack still "exists" and
// reads under its ordinary path.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// Separator for paths the player builds. Configured paths may use either separator.
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kResourcesDirName = "LumivistaResources";

// In-memory table of shader sources loaded from shaders.pak.
struct ShaderPack {
    // Pack key (lower case, slash separated, relative to a shader root) to source text.
    std::unordered_map<std::string, std::string> entries;
    // Keys in the order they first appeared in the pack file ("table order").
    std::vector<std::string> keyOrder;
    // Absolute, normalised directories (ending in '/') under which pack keys are taken.
    std::vector<std::string> packRoots;
    bool loaded = false;
};

// The process-wide pack. Empty until the configuration reader loads it.
ShaderPack& shaderPack();
// Forgets the pack so that another show can be loaded in the same process (tests, tools).
void resetShaderPack();

std::string toLowerCopy(const std::string& text);
// Backslashes become slashes, every byte is lower-cased.
std::string normalizePackName(const std::string& name);

std::string joinPath(const std::string& left, const std::string& right);
// Everything before the last separator; "." when there is none.
std::string parentDirectory(const std::string& path);
// Absolute, lexically normal form; the argument unchanged when that cannot be formed.
std::string fullPathOf(const std::string& path);
// True for a path the platform treats as absolute.
bool isAbsolutePath(const std::string& path);

// A show's two shader trees, searched in this order: base/LumivistaResources/assets/shaders,
// then base/assets/shaders; with a name, that subdirectory of each ("" gives the trees).
std::array<std::string, 2> shaderDirectories(const std::string& baseDir,
                                             const std::string& name = "");

// Sets key and returns true when path lies under one of the pack roots.
bool packKeyForPath(const std::string& path, std::string& key);
// A regular file exists in the pack or on disk (directories do not count).
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);
// A regular file on disk, whatever the pack holds.
bool fileExistsOnDisk(const std::string& path);
// Some pack key lies under this directory.
bool packHasDirectory(const std::string& directory);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};
// Entries directly inside a directory on disk, sorted by name so every run sees one order.
// Empty when the directory cannot be read.
std::vector<DirectoryEntry> listDirectory(const std::string& directory);

// Whole file from disk with CR LF turned into LF; empty when it cannot be read.
std::string readTextFile(const std::string& path);
// Whole file from disk, bytes as they are; empty when it cannot be read.
std::vector<unsigned char> readBinaryFile(const std::string& path);
// Pack entry first, else the file on disk.
std::string readShaderText(const std::string& path);
