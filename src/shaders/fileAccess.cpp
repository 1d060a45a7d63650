#include "shaders/fileAccess.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

ShaderPack& shaderPack()
{
    static ShaderPack pack;
    return pack;
}

void resetShaderPack()
{
    shaderPack() = ShaderPack{};
}

std::string toLowerCopy(const std::string& text)
{
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string normalizePackName(const std::string& name)
{
    std::string out = toLowerCopy(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

static bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string joinPath(const std::string& left, const std::string& right)
{
    if (left.empty()) return right;
    if (isSeparator(left.back())) return left + right;
    return left + kPathSeparator + right;
}

std::string parentDirectory(const std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    if (at == std::string::npos) return ".";
    return path.substr(0, at);
}

std::string fullPathOf(const std::string& path)
{
    if (path.empty()) return path;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    if (error) return path;
    return absolute.lexically_normal().string();
}

bool isAbsolutePath(const std::string& path)
{
    return fs::path(path).is_absolute();
}

std::array<std::string, 2> shaderDirectories(const std::string& baseDir, const std::string& name)
{
    std::array<std::string, 2> out;
    const std::string roots[2] = {joinPath(baseDir, kResourcesDirName), baseDir};
    for (size_t i = 0; i < out.size(); ++i) {
        const std::string tree = joinPath(joinPath(roots[i], "assets"), "shaders");
        out[i] = name.empty() ? tree : joinPath(tree, name);
    }
    return out;
}

bool packKeyForPath(const std::string& path, std::string& key)
{
    const ShaderPack& pack = shaderPack();
    if (pack.packRoots.empty()) return false;
    const std::string full = normalizePackName(fullPathOf(path));
    for (const std::string& root : pack.packRoots) {
        std::string bare = root;
        while (!bare.empty() && bare.back() == '/') bare.pop_back();
        if (full == bare) {
            key.clear();
            return true;
        }
        if (full.compare(0, root.size(), root) == 0) {
            size_t from = root.size();
            while (from < full.size() && full[from] == '/') ++from;
            key = full.substr(from);
            return true;
        }
    }
    return false;
}

bool fileExists(const std::string& path)
{
    // Forming the key costs an absolute path per call; an empty pack cannot hold it anyway.
    std::string key;
    if (!shaderPack().entries.empty() && packKeyForPath(path, key) &&
        shaderPack().entries.count(key) != 0)
        return true;
    return fileExistsOnDisk(path);
}

bool fileExistsOnDisk(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error) return false;
    return fs::exists(status) && !fs::is_directory(status);
}

bool directoryExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool packHasDirectory(const std::string& directory)
{
    const ShaderPack& pack = shaderPack();
    std::string key;
    if (pack.entries.empty() || !packKeyForPath(directory, key)) return false;
    if (key.empty()) return true;
    if (key.back() != '/') key += '/';
    for (const auto& entry : pack.entries) {
        if (entry.first.compare(0, key.size(), key) == 0) return true;
    }
    return false;
}

std::vector<DirectoryEntry> listDirectory(const std::string& directory)
{
    std::vector<DirectoryEntry> out;
    std::error_code error;
    fs::directory_iterator it(fs::path(directory), error);
    if (error) return out;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code kindError;
        out.push_back({it->path().filename().string(), it->is_directory(kindError)});
    }
    std::sort(out.begin(), out.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return out;
}

std::vector<unsigned char> readBinaryFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (path.empty()) return bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return bytes;
    // istream::read turns a failing read (a directory opens, then fails with EISDIR) into
    // badbit; reading through the buffer directly would throw instead.
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (in.bad()) bytes.clear();
    return bytes;
}

std::string readTextFile(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBinaryFile(path);
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

std::string readShaderText(const std::string& path)
{
    std::string key;
    if (!shaderPack().entries.empty() && packKeyForPath(path, key)) {
        const auto& entries = shaderPack().entries;
        const auto found = entries.find(key);
        if (found != entries.end()) return found->second;
    }
    return readTextFile(path);
}
