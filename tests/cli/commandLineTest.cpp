#include "app/commandLine.h"

#include <gtest/gtest.h>

namespace {

CommandLine parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "lumivista");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, PositionalPathAndOptions)
{
    EXPECT_EQ(parse({}).configPath, "config.json");
    const CommandLine line =
        parse({"--headless", "show/config.json", "ignored.json", "--size", "640x360",
               "--fixed-dt", "0.02", "--frames", "30", "--keys", "3:down,3:down,7:esc",
               "--capture", "out", "--capture-every", "5"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.configPath, "show/config.json");
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.width, 640);
    EXPECT_EQ(line.height, 360);
    EXPECT_DOUBLE_EQ(line.fixedDt, 0.02);
    EXPECT_EQ(line.frameLimit, 30);
    ASSERT_EQ(line.keys.size(), 3u);
    EXPECT_EQ(line.keys[1].frame, 3);
    EXPECT_EQ(line.keys[1].key, ScriptedKey::Down);
    EXPECT_EQ(line.keys[2].key, ScriptedKey::Escape);
    EXPECT_EQ(line.captureDir, "out");
    EXPECT_EQ(line.captureEvery, 5);
}

TEST(CommandLine, BadValuesAreRefusedWithAReason)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--size", "640"},        {"--size", "0x10"},      {"--size", "99999x10"},
        {"--fixed-dt", "0"},      {"--fixed-dt", "abc"},   {"--fixed-dt", "nan"},
        {"--frames", "-1"},       {"--frames", "1.5"},     {"--keys", "0:esc"},
        {"--keys", "3:space"},    {"--keys", "3esc"},      {"--keys", ""},
        {"--capture-every", "0"}, {"--frames"},            {"--what"},
    };
    for (const auto& args : bad) {
        const CommandLine line = parse(args);
        EXPECT_FALSE(line.error.empty()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

} // namespace
