#include "shaders/fileAccess.h"

#include "shaders/shaderPack.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// A show whose pack holds fx/a.frag (also on disk, with other text) and images/x.frag,
// with loose files and directories beside it.
void writeOverlayShow(const TempDir& dir)
{
    const std::vector<unsigned char> pack =
        writeShaderPack({{"FX/A.frag", "pack\r\n"}, {"images/x.frag", "pack image"}});
    dir.write("shaders.pak", std::string(pack.begin(), pack.end()));
    dir.write("assets/shaders/fx/A.frag", "disk\r\n");
    dir.write("assets/shaders/fx/disk.frag", "d\r\ne\r\n");
    dir.makeDir("assets/images");
    captureStdout([&] { loadShaderPack(dir.root); });
}

TEST(FileAccess, JoinPath)
{
    struct Case {
        std::string left, right, expected;
    };
    const Case cases[] = {
        {"", "x", "x"},
        {"", "", ""},
        {"a/", "x", "a/x"},
        {"a\\", "x", "a\\x"},
        {"a", "x", "a/x"},
        {"a", "", "a/"},
        {"/", "x", "/x"},
        {"a/b", "c/d.frag", "a/b/c/d.frag"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinPath(c.left, c.right), c.expected) << '"' << c.left << "\" + \"" << c.right << '"';
}

TEST(FileAccess, ParentDirectory)
{
    struct Case {
        std::string path, expected;
    };
    const Case cases[] = {
        {"config.json", "."},
        {"", "."},
        {"/d/c.json", "/d"},
        {"C:\\d\\c.json", "C:\\d"},
        {"/c.json", ""},
        {"a/b\\c", "a/b"},
        {"a\\b/c", "a\\b"},
        {"dir/", "dir"},
    };
    for (const Case& c : cases) EXPECT_EQ(parentDirectory(c.path), c.expected) << c.path;
}

TEST(FileAccess, PackKeyForPathBelowEitherRoot)
{
    TempDir dir;
    std::string key = "untouched";
    EXPECT_FALSE(packKeyForPath(dir.path("assets/shaders/a.frag"), key)) << "before the pack is loaded";
    captureStdout([&] { loadShaderPack(dir.root); });

    struct Case {
        std::string relative;
        bool found;
        std::string key;
    };
    const Case cases[] = {
        {"/assets/shaders/Rotozoom/OldSchoolRotozoom.frag", true, "rotozoom/oldschoolrotozoom.frag"},
        {"/Assets/Shaders/Rotozoom/OldSchoolRotozoom.frag", true, "rotozoom/oldschoolrotozoom.frag"},
        {"/LumivistaResources/assets/shaders/rotozoom/OldSchoolRotozoom.frag", true,
         "rotozoom/oldschoolrotozoom.frag"},
        {"\\assets\\shaders\\Rotozoom\\OldSchoolRotozoom.frag", true, "rotozoom/oldschoolrotozoom.frag"},
        {"/assets/shaders//fx//a.frag", true, "fx/a.frag"},
        {"/assets/images/../shaders/fx/a.frag", true, "fx/a.frag"},
        {"/assets/shaders", true, ""},
        {"/assets/shaders/", true, ""},
        {"/LumivistaResources/assets/shaders", true, ""},
        {"/assets/images/logo.png", false, ""},
        {"/assets/shadersx/a.frag", false, ""},
        {"/assets/shaders/../images/a.frag", false, ""},
        {"/assets", false, ""},
        {"/other/assets/shaders/a.frag", false, ""},
        {"/LumivistaResources/shaders/a.frag", false, ""},
    };
    for (const Case& c : cases) {
        key = "untouched";
        EXPECT_EQ(packKeyForPath(dir.root + c.relative, key), c.found) << c.relative;
        if (c.found) {
            EXPECT_EQ(key, c.key) << c.relative;
        }
    }
}

TEST(FileAccess, FileExistsSeesPackAndDiskFilesButNoDirectories)
{
    TempDir dir;
    writeOverlayShow(dir);
    struct Case {
        std::string relative;
        bool exists;
    };
    const Case cases[] = {
        {"assets/shaders/fx/a.frag", true},
        {"assets/shaders/FX/A.FRAG", true},
        {"LumivistaResources/assets/shaders/fx/a.frag", true},
        {"assets/shaders/fx/disk.frag", true},
        {"assets/shaders/fx", false},
        {"assets/shaders", false},
        {"assets/images", false},
        {"assets/images/x.frag", false},
        {"assets/shaders/fx/missing.frag", false},
        {"LumivistaResources/assets/shaders/fx/disk.frag", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fileExists(dir.path(c.relative)), c.exists) << c.relative;
    EXPECT_FALSE(fileExists(""));
}

TEST(FileAccess, PackHasDirectory)
{
    TempDir dir;
    writeOverlayShow(dir);
    struct Case {
        std::string relative;
        bool found;
    };
    const Case cases[] = {
        {"assets/shaders", true},
        {"assets/shaders/", true},
        {"LumivistaResources/assets/shaders", true},
        {"assets/shaders/fx", true},
        {"assets/shaders/FX/", true},
        {"assets/shaders/images", true},
        {"assets/shaders/f", false},
        {"assets/shaders/fx/a.frag", false},
        {"assets/shaders/none", false},
        {"assets/images", false},
        {"assets", false},
    };
    for (const Case& c : cases) EXPECT_EQ(packHasDirectory(dir.path(c.relative)), c.found) << c.relative;
}

TEST(FileAccess, PackRootIsNoDirectoryOfAnEmptyPack)
{
    TempDir dir;
    dir.write("shaders.pak", std::string("LVPAK01\0\0\0\0\0", 12));
    captureStdout([&] { loadShaderPack(dir.root); });
    EXPECT_FALSE(packHasDirectory(dir.path("assets/shaders")));
    EXPECT_FALSE(packHasDirectory(dir.path("LumivistaResources/assets/shaders")));
}

TEST(FileAccess, ReadTextFileTurnsCrLfIntoLfOnly)
{
    struct Case {
        std::string raw, expected;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},
        {"x\r", "x\r"},
        {"\r\r\n", "\r\n"},
        {"\n\r", "\n\r"},
        {std::string("n\0u\r\nl", 6), std::string("n\0u\nl", 5)},
        {"", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("t.txt", c.raw);
        EXPECT_EQ(readTextFile(path, kMaxShaderFileBytes), c.expected) << testing::PrintToString(c.raw);
    }
    EXPECT_EQ(readTextFile(dir.path("missing.txt"), kMaxShaderFileBytes), "");
    EXPECT_EQ(readTextFile(dir.root, kMaxShaderFileBytes), "");
}

TEST(FileAccess, ReadShaderTextPrefersThePack)
{
    TempDir dir;
    EXPECT_EQ(readShaderText(dir.write("assets/shaders/fx/early.frag", "e\r\n")), "e\n")
        << "before the pack is loaded the disk answers";
    writeOverlayShow(dir);
    struct Case {
        std::string relative, expected;
    };
    const Case cases[] = {
        {"assets/shaders/fx/A.frag", "pack\r\n"},
        {"LumivistaResources/assets/shaders/Fx/a.FRAG", "pack\r\n"},
        {"assets/shaders/fx/disk.frag", "d\ne\n"},
        {"assets/images/x.frag", ""},
        {"assets/shaders/fx/missing.frag", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(readShaderText(dir.path(c.relative)), c.expected) << c.relative;
}

TEST(FileAccess, ListDirectoryIsSortedByName)
{
    TempDir dir;
    for (const char* name : {"b.frag", "a.frag", "A.frag", "_x"}) dir.write(std::string("d/") + name, "");
    dir.makeDir("d/c");
    const std::vector<DirectoryEntry> entries = listDirectory(dir.path("d"));
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"A.frag", "_x", "a.frag", "b.frag", "c/"}));
    EXPECT_TRUE(listDirectory(dir.path("missing")).empty());
    EXPECT_TRUE(listDirectory(dir.path("d/a.frag")).empty());
}

} // namespace

namespace {

// Everything a show's path can name besides a plain file, next to plain files, each with
// what the capped read makes of it.
struct HostileFile {
    std::string name;
    // Empty: the read succeeds.
    std::string problem;
    bool missing = false;
    std::string bytes;
};

std::vector<HostileFile> makeHostileFiles(const TempDir& dir)
{
    dir.write("plain.txt", "0123456789");
    dir.write("atCap.txt", std::string(100, 'x'));
    dir.write("overCap.txt", std::string(101, 'x'));
    dir.write("empty.txt", "");
    dir.makeDir("folder");
    EXPECT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path("zero"));
    std::filesystem::create_symlink(dir.path("plain.txt"), dir.path("linkToPlain"));
    std::filesystem::create_symlink(dir.path("loopB"), dir.path("loopA"));
    std::filesystem::create_symlink(dir.path("loopA"), dir.path("loopB"));
    std::filesystem::create_symlink(dir.path("nowhere"), dir.path("dangling"));
    return {
        {"plain.txt", "", false, "0123456789"},
        {"linkToPlain", "", false, "0123456789"},
        {"atCap.txt", "", false, std::string(100, 'x')},
        {"empty.txt", "", false, ""},
        {"overCap.txt", "101 bytes, more than the 100 bytes allowed", false, ""},
        {"folder", "a directory, not a file", false, ""},
        {"fifo", "a FIFO, not a regular file", false, ""},
        {"zero", "a device, not a regular file", false, ""},
        {"loopA", "Too many levels of symbolic links", false, ""},
        {"dangling", "No such file or directory", true, ""},
        {"missing", "No such file or directory", true, ""},
        {"plain.txt/below", "Not a directory", true, ""},
    };
}

} // namespace

// A FIFO or a device never blocks the read, nothing past the cap is kept, and the check
// without reading agrees with the read on every kind of file.
TEST(FileAccess, CappedReadTakesOnlyRegularFilesWithinTheLimit)
{
    TempDir dir;
    for (const HostileFile& file : makeHostileFiles(dir)) {
        const std::string path = dir.path(file.name);
        const FileRead read = readFileCapped(path, 100);
        EXPECT_EQ(read.problem, file.problem) << file.name;
        EXPECT_EQ(read.missing, file.missing) << file.name;
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), file.bytes) << file.name;
        EXPECT_EQ(fileReadProblem(path, 100), file.problem) << file.name;
        EXPECT_EQ(readBinaryFile(path, 100).size(), file.bytes.size()) << file.name;
    }
    EXPECT_EQ(readFileCapped(dir.path("overCap.txt"), 1).problem,
              "101 bytes, more than the 1 bytes allowed");
    EXPECT_EQ(fileReadProblem(dir.path("overCap.txt"), kMaxShaderFileBytes), "");
    EXPECT_EQ(readFileCapped("", 100).missing, true);
}

TEST(FileAccess, LimitsAreNamedInMegabytes)
{
    TempDir dir;
    const std::string path = dir.write("big.frag", "");
    // Sparse: the size is what counts, not the blocks on disk.
    std::filesystem::resize_file(path, kMaxShaderFileBytes + 1);
    EXPECT_EQ(readFileCapped(path, kMaxShaderFileBytes).problem,
              std::to_string(kMaxShaderFileBytes + 1) + " bytes, more than the 16 MB allowed");
    EXPECT_TRUE(readFileCapped(path, kMaxShaderFileBytes).bytes.empty());
}

// A shader that is there but unusable says why, once; a missing one is the caller's to
// report, and the pack still answers first.
TEST(FileAccess, ReadShaderTextNamesTheFileAndTheReason)
{
    TempDir dir;
    const std::vector<HostileFile> files = makeHostileFiles(dir);
    for (const HostileFile& file : files) {
        if (file.name == "overCap.txt" || file.name == "atCap.txt") continue;
        std::string text = "unchanged";
        const std::string log = captureStdout([&] { text = readShaderText(dir.path(file.name)); });
        EXPECT_EQ(text, file.bytes) << file.name;
        const std::string expected =
            file.problem.empty() || file.missing
                ? ""
                : "[SHADER] Cannot read " + dir.path(file.name) + ": " + file.problem + "\n";
        EXPECT_EQ(log, expected) << file.name;
    }
    EXPECT_EQ(captureStdout([] { readShaderText(""); }), "");
}

namespace {

// Every build reads its shader files again; what it reads must be the file as it is now,
// however the file changed since the last read. The first read is of a file settled on disk
// (older than the few seconds in which file times cannot tell two writes apart), which is
// the read a later build may take from memory.
TEST(FileAccess, ReadShaderTextSeesEveryChangeSinceTheLastRead)
{
    TempDir dir;
    const std::string path = dir.write("assets/shaders/fx/Fx.frag", "void main() { a(); }\n");
    const std::string other = dir.write("assets/shaders/fx/Other.frag", "void main() { o(); }\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    ASSERT_EQ(readShaderText(path), "void main() { a(); }\n");
    ASSERT_EQ(readShaderText(path), "void main() { a(); }\n");
    ASSERT_EQ(readShaderText(other), "void main() { o(); }\n");

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::string expected;
        std::string log;
    };
    const std::vector<Change> changes = {
        // Same length, same inode, written right away: only the change time tells.
        {"rewritten in place, same size", [&] { dir.write("assets/shaders/fx/Fx.frag",
                                                          "void main() { b(); }\n"); },
         "void main() { b(); }\n", ""},
        {"rewritten again within the same second", [&] { dir.write("assets/shaders/fx/Fx.frag",
                                                                   "void main() { c(); }\n"); },
         "void main() { c(); }\n", ""},
        {"replaced by another file", [&] { std::filesystem::rename(other, path); },
         "void main() { o(); }\n", ""},
        {"grown", [&] { dir.write("assets/shaders/fx/Fx.frag", "void main() { c(); d(); }\n"); },
         "void main() { c(); d(); }\n", ""},
        {"made a directory", [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "", "[SHADER] Cannot read " + path + ": a directory, not a file\n"},
        {"removed", [&] { std::filesystem::remove(path); }, "", ""},
        {"written back", [&] { dir.write("assets/shaders/fx/Fx.frag", "void main() { a(); }\n"); },
         "void main() { a(); }\n", ""},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        std::string text = "unchanged";
        const std::string log = captureStdout([&] { text = readShaderText(path); });
        EXPECT_EQ(text, change.expected);
        EXPECT_EQ(log, change.log);
    }
}

}  // namespace

namespace {

// What a build of one entry looks at: an existence check, a shader text and a file read.
FileStamps stampedLook(const std::string& checked, const std::string& shader,
                       const std::string& read)
{
    FileStamps stamps;
    const FileStampRecording recording(stamps);
    fileExists(checked);
    readShaderText(shader);
    readFileCapped(read, kMaxPictureFileBytes);
    return stamps;
}

bool asStampedNow(const FileStamps& stamps)
{
    CurrentFileStamps current;
    return filesAsStamped(stamps, current);
}

// A loop keeps an instance only while every file its build looked at is as it was: any
// change to any of them, a file appearing where one was missing, or another shader pack
// must be seen. Each change gets its own files, settled on disk before the first look.
TEST(FileStamps, EveryChangeToAFileABuildLookedAtIsSeen)
{
    TempDir dir;
    struct Change {
        const char* what;
        std::function<void(const std::string& case_)> apply;
    };
    const std::vector<Change> changes = {
        {"the checked file removed", [&](const std::string& c) {
             std::filesystem::remove(dir.path(c + "/checked.png"));
         }},
        {"the checked file appearing", [&](const std::string& c) {
             dir.write(c + "/missing.png", "now there");
         }},
        {"the shader rewritten in place, same size", [&](const std::string& c) {
             dir.write(c + "/Fx.frag", "void main() { b(); }\n");
         }},
        {"the shader replaced by another file", [&](const std::string& c) {
             std::filesystem::rename(dir.path(c + "/checked.png"), dir.path(c + "/Fx.frag"));
         }},
        {"the read file grown", [&](const std::string& c) {
             dir.write(c + "/read.bin", "grown bytes");
         }},
        {"the read file made a directory", [&](const std::string& c) {
             std::filesystem::remove(dir.path(c + "/read.bin"));
             std::filesystem::create_directory(dir.path(c + "/read.bin"));
         }},
        {"the shader's permissions changed", [&](const std::string& c) {
             ::chmod(dir.path(c + "/Fx.frag").c_str(), 0600);
         }},
    };
    const auto caseDir = [](size_t index) { return "case" + std::to_string(index); };
    for (size_t i = 0; i < changes.size(); ++i) {
        dir.write(caseDir(i) + "/checked.png", "picture");
        dir.write(caseDir(i) + "/Fx.frag", "void main() { a(); }\n");
        dir.write(caseDir(i) + "/read.bin", "bytes");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].what);
        const std::string c = caseDir(i);
        const auto look = [&] {
            FileStamps stamps;
            const FileStampRecording recording(stamps);
            fileExists(dir.path(c + "/checked.png"));
            fileExists(dir.path(c + "/missing.png"));
            readShaderText(dir.path(c + "/Fx.frag"));
            readFileCapped(dir.path(c + "/read.bin"), kMaxPictureFileBytes);
            return stamps;
        };
        const FileStamps stamps = look();
        EXPECT_EQ(stamps.files.size(), 4u);
        ASSERT_TRUE(asStampedNow(stamps)) << "nothing changed yet";
        changes[i].apply(c);
        EXPECT_FALSE(asStampedNow(stamps));
    }
}

TEST(FileStamps, AFreshFileOrAnotherPackIsNeverTrusted)
{
    TempDir dir;
    const std::string picture = dir.write("images/a.png", "picture");
    const std::string shader = dir.write("assets/shaders/fx/Fx.frag", "void main() {}\n");
    const std::string other = dir.write("images/b.png", "bytes");
    captureStdout([&] { loadShaderPack(dir.root); });

    // Written a moment ago: file times could not tell a second write from this one.
    EXPECT_TRUE(stampedLook(picture, shader, other).unsettled);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const FileStamps settled = stampedLook(picture, shader, other);
    EXPECT_FALSE(settled.unsettled);
    EXPECT_TRUE(asStampedNow(settled));

    // Looks whose answer is kept for the run are left out.
    FileStamps paused;
    {
        const FileStampRecording recording(paused);
        const FileStampPause pause;
        fileExists(picture);
    }
    EXPECT_TRUE(paused.files.empty());

    resetShaderPack();
    EXPECT_FALSE(asStampedNow(settled)) << "another shader pack may hold other texts";
}

}  // namespace
