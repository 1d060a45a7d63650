#include "shaders/shaderPack.h"

#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

uint32_t readU32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void appendU32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void scramble(std::string& text, uint32_t seed)
{
    packKeystream(reinterpret_cast<unsigned char*>(text.data()), text.size(), seed);
}

uint32_t dataSeed(const std::string& key)
{
    return fnv1a32(key) ^ kPackMixK;
}

// A pack root: absolute, normalised, ending in '/'.
std::string shaderRoot(const std::string& directory)
{
    std::string root = normalizePackName(fullPathOf(joinPath(directory, "")));
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

// Control bytes of a hostile name must not reach the terminal as they are.
std::string printableName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

} // namespace

std::string packNameProblem(const std::string& name, bool backslashIsSeparator)
{
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string::npos) return "NUL byte in the name";
    if (!backslashIsSeparator && name.find('\\') != std::string::npos)
        return "backslash in the name (separators are '/')";
    std::string path = name;
    if (backslashIsSeparator) std::replace(path.begin(), path.end(), '\\', '/');
    if (path[0] == '/') return "leading '/' (names are relative)";
    size_t from = 0;
    for (;;) {
        const size_t slash = path.find('/', from);
        const std::string segment =
            path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (segment.empty()) return "empty segment in the name";
        if (segment == "." || segment == "..") return "\"" + segment + "\" segment in the name";
        if (slash == std::string::npos) return {};
        from = slash + 1;
    }
}

uint32_t fnv1a32(const std::string& bytes)
{
    uint32_t hash = 0x811C9DC5u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

void packKeystream(unsigned char* bytes, size_t length, uint32_t seed)
{
    uint32_t position = 0;
    for (size_t j = 0; j < length; ++j, ++position) {
        uint32_t s = (position * kPackStep) ^ seed ^ kPackMixK;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        bytes[j] ^= static_cast<unsigned char>(s);
    }
}

PackContents readPackContents(std::span<const unsigned char> bytes)
{
    PackContents contents;
    const size_t size = bytes.size();
    if (size < kPackHeaderSize || std::memcmp(bytes.data(), kPackMagic, kPackMagicLength) != 0)
        return contents;
    contents.validHeader = true;
    contents.declaredCount = readU32(bytes.data() + 8);

    size_t position = kPackHeaderSize;
    // Every entry read consumes at least 9 bytes, so the loop ends within size / 9 turns
    // whatever the declared count says.
    for (uint32_t index = 0; index < contents.declaredCount; ++index) {
        if (size - position < 8) break;
        const uint32_t nameLength = readU32(bytes.data() + position);
        const uint32_t dataLength = readU32(bytes.data() + position + 4);
        if (nameLength == 0) break;
        // Both lengths are below 2^32, so their sum cannot wrap in 64 bits.
        const uint64_t entryLength = uint64_t{nameLength} + uint64_t{dataLength};
        if (entryLength > size - position - 8) break;
        position += 8;

        PackEntry entry;
        const char* at = reinterpret_cast<const char*>(bytes.data() + position);
        entry.name.assign(at, nameLength);
        scramble(entry.name, index ^ kPackNameC);
        entry.key = normalizePackName(entry.name);
        entry.data.assign(at + nameLength, dataLength);
        scramble(entry.data, dataSeed(entry.key));
        entry.problem = packNameProblem(entry.name, true);
        // The same limit as a shader file on disk, so both give the same show.
        if (entry.problem.empty() && dataLength > kMaxShaderFileBytes)
            entry.problem = std::to_string(dataLength) + " bytes, more than the " +
                            std::to_string(kMaxShaderFileBytes / kMegabyte) + " MB allowed";
        contents.entries.push_back(std::move(entry));
        position += static_cast<size_t>(entryLength);
    }
    contents.endOffset = position;
    return contents;
}

std::vector<unsigned char> writeShaderPack(const std::vector<PackFile>& files)
{
    constexpr uint64_t kMaxField = std::numeric_limits<uint32_t>::max();
    uint64_t total = kPackHeaderSize;
    for (const PackFile& file : files) {
        // Whatever is written here the reader loads; the pack tool is stricter still.
        if (!packNameProblem(file.name, true).empty() || file.name.size() > kMaxField ||
            file.data.size() > kMaxField)
            return {};
        total += 8 + file.name.size() + file.data.size();
    }
    if (files.size() > kMaxField) return {};

    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(total));
    out.insert(out.end(), kPackMagic, kPackMagic + kPackMagicLength);
    out.push_back(0);
    appendU32(out, static_cast<uint32_t>(files.size()));
    uint32_t index = 0;
    for (const PackFile& file : files) {
        std::string name = file.name;
        std::string data = file.data;
        scramble(name, index ^ kPackNameC);
        scramble(data, dataSeed(normalizePackName(file.name)));
        appendU32(out, static_cast<uint32_t>(name.size()));
        appendU32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        ++index;
    }
    return out;
}

void loadShaderPack(const std::string& baseDir)
{
    ShaderPack& pack = shaderPack();
    if (pack.loaded) return;
    pack.loaded = true;
    static uint64_t loads = 0;
    pack.generation = ++loads;

    for (const std::string& tree : shaderDirectories(baseDir))
        pack.packRoots.push_back(shaderRoot(tree));

    const std::string resources = joinPath(baseDir, kResourcesDirName);

    const std::string candidates[] = {
        joinPath(joinPath(resources, "runtime"), "shaders.pak"),
        joinPath(joinPath(baseDir, "runtime"), "shaders.pak"),
        joinPath(baseDir, "shaders.pak"),
    };
    const std::string* packPath = nullptr;
    for (const std::string& candidate : candidates) {
        // The pack never vouches for itself: only a file on disk counts.
        if (fileExistsOnDisk(candidate)) {
            packPath = &candidate;
            break;
        }
    }
    if (packPath == nullptr) return;

    const FileRead read = readFileCapped(*packPath, kMaxPackFileBytes);
    if (!read.ok()) {
        logPrintf("[SHADERPACK] Cannot read %s: %s\n", packPath->c_str(), read.problem.c_str());
        return;
    }
    PackContents contents = readPackContents(read.bytes);
    if (!contents.validHeader) {
        logPrintf("[SHADERPACK] Invalid pack: %s\n", packPath->c_str());
        return;
    }
    for (PackEntry& entry : contents.entries) {
        if (!entry.problem.empty()) {
            logPrintf("[SHADERPACK] Skipping entry %s: %s\n", printableName(entry.name).c_str(),
                      entry.problem.c_str());
            continue;
        }
        const auto [slot, added] = pack.entries.insert_or_assign(entry.key, std::move(entry.data));
        if (added) pack.keyOrder.push_back(slot->first);
    }
    logPrintf("[SHADERPACK] Loaded %d shaders from %s\n", static_cast<int>(pack.entries.size()),
              packPath->c_str());
}
