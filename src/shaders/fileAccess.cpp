#include "shaders/fileAccess.h"

#include "config/logOutput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

int64_t nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// File times tick coarsely: a file changed within a few seconds before it was looked at could
// change again without its stamp moving.
constexpr int64_t kTimestampSlackNs = 3'000'000'000;

bool changedTooRecently(int64_t changedNs)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return changedNs > nanoseconds(now) - kTimestampSlackNs;
}

FileStamp stampOf(const std::string& path, const struct stat* info)
{
    FileStamp stamp;
    stamp.path = path;
    if (info == nullptr) return stamp;
    stamp.present = true;
    stamp.mode = static_cast<uint32_t>(info->st_mode);
    stamp.device = static_cast<uint64_t>(info->st_dev);
    stamp.inode = static_cast<uint64_t>(info->st_ino);
    stamp.size = static_cast<int64_t>(info->st_size);
    stamp.modifiedNs = nanoseconds(info->st_mtim);
    stamp.changedNs = nanoseconds(info->st_ctim);
    return stamp;
}

FileStampRecording* innermostStamps = nullptr;

// What stat found for the path, for the recordings in force.
void noteStat(const std::string& path, const struct stat* info)
{
    if (innermostStamps != nullptr) noteFileStamp(stampOf(path, info));
}

// stat, noted.
bool statNoted(const std::string& path, struct stat& info)
{
    const bool found = ::stat(path.c_str(), &info) == 0;
    noteStat(path, found ? &info : nullptr);
    return found;
}

} // namespace

void noteFileStamp(const FileStamp& stamp)
{
    const bool recent = stamp.present && changedTooRecently(stamp.changedNs);
    for (FileStampRecording* recording = innermostStamps; recording != nullptr;
         recording = recording->outer_) {
        FileStamps& stamps = recording->into_;
        if (recent) stamps.unsettled = true;
        // Looks at one file come in runs (a shader's text is checked before and after its
        // read); a file looked at again later is stamped again, and checking it once more at
        // the loop costs no stat.
        if (stamps.files.empty() || !(stamps.files.back() == stamp)) stamps.files.push_back(stamp);
    }
}

FileStampRecording::FileStampRecording(FileStamps& into) : into_(into), outer_(innermostStamps)
{
    into_.packGeneration = shaderPack().generation;
    innermostStamps = this;
}

FileStampRecording::~FileStampRecording() { innermostStamps = outer_; }

FileStampPause::FileStampPause() : paused_(innermostStamps) { innermostStamps = nullptr; }

FileStampPause::~FileStampPause() { innermostStamps = paused_; }

bool filesAsStamped(const FileStamps& stamps, CurrentFileStamps& current)
{
    if (stamps.unsettled || stamps.packGeneration != shaderPack().generation) return false;
    for (const FileStamp& stamp : stamps.files) {
        auto found = current.find(stamp.path);
        if (found == current.end()) {
            struct stat info {};
            const bool present = ::stat(stamp.path.c_str(), &info) == 0;
            found = current.emplace(stamp.path, stampOf(stamp.path, present ? &info : nullptr))
                        .first;
        }
        if (!(found->second == stamp)) return false;
    }
    return true;
}

bool fileExistsOnDisk(const std::string& path)
{
    // One stat: every build asks this of every picture and shader candidate it names.
    struct stat info {};
    return !path.empty() && statNoted(path, info) && !S_ISDIR(info.st_mode);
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

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

std::string sizeProblem(uint64_t size, uint64_t maxBytes)
{
    char text[96];
    if (maxBytes >= kMegabyte && maxBytes % kMegabyte == 0)
        std::snprintf(text, sizeof text, "%llu bytes, more than the %llu MB allowed",
                      static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(maxBytes / kMegabyte));
    else
        std::snprintf(text, sizeof text, "%llu bytes, more than the %llu bytes allowed",
                      static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(maxBytes));
    return text;
}

const char* kindProblem(mode_t mode)
{
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// Opens the path for reading and vets what was opened. On success the descriptor is open
// and size holds the file's size at that moment.
bool openRegularFile(const std::string& path, uint64_t maxBytes, Descriptor& file,
                     uint64_t& size, FileRead& result)
{
    if (path.empty()) {
        result.problem = "no path";
        result.missing = true;
        return false;
    }
    // O_NONBLOCK: opening a FIFO with no writer, or a device, must not wait.
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int error = errno;
        result.problem = std::strerror(error);
        result.missing = error == ENOENT || error == ENOTDIR;
        struct stat info {};
        if (innermostStamps != nullptr) statNoted(path, info);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        result.problem = std::strerror(errno);
        noteStat(path, nullptr);
        return false;
    }
    noteStat(path, &info);
    if (const char* problem = kindProblem(info.st_mode)) {
        result.problem = problem;
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        result.problem = sizeProblem(size, maxBytes);
        return false;
    }
    return true;
}

} // namespace

FileRead readFileCapped(const std::string& path, uint64_t maxBytes)
{
    FileRead result;
    Descriptor file;
    uint64_t size = 0;
    if (!openRegularFile(path, maxBytes, file, size, result)) return result;

    // The size is a hint: a file that grows while it is read is still held to the cap.
    std::vector<unsigned char>& bytes = result.bytes;
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, maxBytes)) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(static_cast<size_t>(
                std::min<uint64_t>(maxBytes + 1, uint64_t{bytes.size()} * 2 + 65536)));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.problem = std::strerror(errno);
            bytes.clear();
            return result;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes) {
        result.problem = sizeProblem(filled, maxBytes);
        bytes.clear();
        return result;
    }
    bytes.resize(filled);
    return result;
}

int openFileForReading(const std::string& path, uint64_t maxBytes, std::string& problem)
{
    FileRead result;
    Descriptor file;
    uint64_t size = 0;
    if (!openRegularFile(path, maxBytes, file, size, result)) {
        problem = result.problem;
        return -1;
    }
    const int fd = file.fd;
    file.fd = -1;
    return fd;
}

std::string fileReadProblem(const std::string& path, uint64_t maxBytes)
{
    FileRead result;
    Descriptor file;
    uint64_t size = 0;
    openRegularFile(path, maxBytes, file, size, result);
    return result.problem;
}

std::vector<unsigned char> readBinaryFile(const std::string& path, uint64_t maxBytes)
{
    return readFileCapped(path, maxBytes).bytes;
}

std::string textWithoutCarriageReturns(const std::vector<unsigned char>& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

std::string readTextFile(const std::string& path, uint64_t maxBytes)
{
    return textWithoutCarriageReturns(readBinaryFile(path, maxBytes));
}

namespace {

// The stamp of a file a shader text can be read from.
std::optional<FileStamp> shaderFileStamp(const std::string& path)
{
    struct stat info {};
    if (!statNoted(path, info) || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kMaxShaderFileBytes)
        return std::nullopt;
    return stampOf(path, &info);
}

// Every build reads every shader file its entries name (composite children and their mix
// shaders included), which at a loop was most of the rebuild. A file whose stamp is
// unchanged holds the text it held when it was read, so that text is kept. A file changed
// shortly before it was read could change again with the same stamp, so such a read is
// not kept (the next build reads it again).
struct RememberedText {
    FileStamp stamp;
    std::string text;
};

// Shows name a few dozen shader files; the bound only keeps a hostile show from holding
// every file it names twice.
constexpr size_t kMaxRememberedTextBytes = 64 * kMegabyte;

struct RememberedTexts {
    std::unordered_map<std::string, RememberedText> byPath;
    size_t bytes = 0;
};

RememberedTexts& rememberedTexts()
{
    static RememberedTexts texts;
    return texts;
}

bool rememberedShaderText(const std::string& path, const FileStamp& stamp,
                          std::string& text)
{
    const auto& byPath = rememberedTexts().byPath;
    const auto found = byPath.find(path);
    if (found == byPath.end() || !(found->second.stamp == stamp)) return false;
    text = found->second.text;
    return true;
}

void rememberShaderText(const std::string& path, const FileStamp& before,
                        const std::string& text)
{
    // The file must not have moved while it was read, nor have changed just before.
    const std::optional<FileStamp> after = shaderFileStamp(path);
    if (!after || !(*after == before) || changedTooRecently(before.changedNs)) return;
    RememberedTexts& texts = rememberedTexts();
    const auto found = texts.byPath.find(path);
    if (found != texts.byPath.end()) {
        texts.bytes -= found->second.text.size();
        texts.byPath.erase(found);
    }
    if (texts.bytes + text.size() > kMaxRememberedTextBytes) return;
    texts.bytes += text.size();
    texts.byPath.emplace(path, RememberedText{before, text});
}

}  // namespace

std::string readShaderText(const std::string& path)
{
    std::string text;
    std::string key;
    bool inPack = false;
    if (!shaderPack().entries.empty() && packKeyForPath(path, key)) {
        const auto& entries = shaderPack().entries;
        const auto found = entries.find(key);
        if (found != entries.end()) {
            text = found->second;
            inPack = true;
        }
    }
    if (!inPack) {
        if (path.empty()) return {};
        const std::optional<FileStamp> before = shaderFileStamp(path);
        if (before && rememberedShaderText(path, *before, text)) {
            stripByteOrderMark(text);
            return text;
        }
        const FileRead read = readFileCapped(path, kMaxShaderFileBytes);
        if (!read.ok()) {
            if (!read.missing)
                logPrintf("[SHADER] Cannot read %s: %s\n", path.c_str(), read.problem.c_str());
            return {};
        }
        text = textWithoutCarriageReturns(read.bytes);
        if (before) rememberShaderText(path, *before, text);
    }
    // Editors on some systems start UTF-8 files with a byte order mark, which no GLSL
    // compiler accepts before #version.
    stripByteOrderMark(text);
    return text;
}

void stripByteOrderMark(std::string& text)
{
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
}
