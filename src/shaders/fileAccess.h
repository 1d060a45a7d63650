#pragma once
// Paths and whole-file reads used by every part of the player, with the shader pack
// overlaid on the two shader roots: a source held only in the pack still "exists" and
// reads under its ordinary path.

#include <array>
#include <cstdint>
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
    // Tells one loaded pack from another; 0 for no pack.
    uint64_t generation = 0;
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

// Largest file the player reads, by kind. A show file is outside input: a "shader" that is
// /dev/zero or a multi-gigabyte file must end as one refused entry, not as all memory.
inline constexpr uint64_t kMegabyte = 1024 * 1024;
inline constexpr uint64_t kMaxConfigFileBytes = 256 * kMegabyte;
inline constexpr uint64_t kMaxPackFileBytes = 256 * kMegabyte;
inline constexpr uint64_t kMaxShaderFileBytes = 16 * kMegabyte;
// Font descriptions, SVG files and other text descriptions a show names.
inline constexpr uint64_t kMaxDescriptionFileBytes = 64 * kMegabyte;
// The encoded picture file; its decoded size is the decoder's to check.
inline constexpr uint64_t kMaxPictureFileBytes = 1024 * kMegabyte;

struct FileRead {
    std::vector<unsigned char> bytes;
    // Empty when the read succeeded; otherwise why not, for a log line ("Permission denied",
    // "a FIFO, not a regular file", "20971520 bytes, more than the 16 MB allowed").
    std::string problem;
    // The file is not there at all (as opposed to there but unusable).
    bool missing = false;
    bool ok() const { return problem.empty(); }
};

// The one way the player reads a file from disk. Only a regular file (or a link to one) is
// read, and only when it holds at most maxBytes: the file is opened without blocking and
// the opened descriptor is examined, so a FIFO or a device is refused without waiting and
// nothing can be swapped in between a check and the open. Never prints.
FileRead readFileCapped(const std::string& path, uint64_t maxBytes);
// The same open and checks, for a reader that takes a descriptor (a streaming decoder):
// the descriptor, which the caller closes, or -1 with problem set.
int openFileForReading(const std::string& path, uint64_t maxBytes, std::string& problem);
// What readFileCapped would refuse the file for, without reading it; empty when it would
// read it. The pack is not consulted.
std::string fileReadProblem(const std::string& path, uint64_t maxBytes);

// The bytes as text, each CR LF turned into LF.
std::string textWithoutCarriageReturns(const std::vector<unsigned char>& bytes);
// Whole file from disk with CR LF turned into LF; empty when readFileCapped refuses it.
std::string readTextFile(const std::string& path, uint64_t maxBytes);
// Whole file from disk, bytes as they are; empty when readFileCapped refuses it.
std::vector<unsigned char> readBinaryFile(const std::string& path, uint64_t maxBytes);
// Pack entry first, else the file on disk (at most kMaxShaderFileBytes). A file that is
// there but cannot be used prints one "[SHADER] Cannot read" line with the reason; a
// missing one is left to the caller's own line. A UTF-8 byte order mark at the start is
// dropped.
std::string readShaderText(const std::string& path);
// Drops a leading UTF-8 byte order mark, if there is one.
void stripByteOrderMark(std::string& text);

// One file as the player found it: missing, or which version of it. The change time moves
// with every write and cannot be set back by a user.
struct FileStamp {
    std::string path;
    bool present = false;
    uint32_t mode = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The files one build looked at (existence checks, shader texts, file reads). A later build
// that finds every one of them as stamped, under the same shader pack, would look at the
// same files and read the same texts.
struct FileStamps {
    std::vector<FileStamp> files;
    uint64_t packGeneration = 0;
    // A file had changed shortly before it was looked at: file times tick coarsely, so a
    // later change might leave the same stamp.
    bool unsettled = false;
};

// While it lives, every file the player looks at is stamped into `into`. Recordings nest:
// each one in force receives every stamp.
class FileStampRecording {
public:
    explicit FileStampRecording(FileStamps& into);
    ~FileStampRecording();
    FileStampRecording(const FileStampRecording&) = delete;
    FileStampRecording& operator=(const FileStampRecording&) = delete;

private:
    friend void noteFileStamp(const FileStamp& stamp);
    friend class FileStampPause;
    FileStamps& into_;
    FileStampRecording* outer_;
};

// While it lives, nothing is stamped: for looks whose answer is kept for the rest of the
// run, so no later build depends on the files they looked at.
class FileStampPause {
public:
    FileStampPause();
    ~FileStampPause();
    FileStampPause(const FileStampPause&) = delete;
    FileStampPause& operator=(const FileStampPause&) = delete;

private:
    FileStampRecording* paused_;
};

// Adds the stamp to every recording in force.
void noteFileStamp(const FileStamp& stamp);

// Each path's stamp as found now, taken once however many builds ask.
using CurrentFileStamps = std::unordered_map<std::string, FileStamp>;
// True when the stamps are settled, the shader pack is the one they were taken under and
// every file is still as stamped.
bool filesAsStamped(const FileStamps& stamps, CurrentFileStamps& current);
