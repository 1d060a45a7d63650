#include "shaders/fileAccess.h"

#include "shaders/shaderPack.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        EXPECT_EQ(readTextFile(path), c.expected) << testing::PrintToString(c.raw);
    }
    EXPECT_EQ(readTextFile(dir.path("missing.txt")), "");
    EXPECT_EQ(readTextFile(dir.root), "");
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
