// GL-free rules of the effects: hexadecimal colours and the preset tables.
#include "effects/hexColor.h"
#include "effects/tuningPresets.h"

#include <gtest/gtest.h>

#include <string>

TEST(HexColorTest, AcceptsSixOrEightDigitsWithOrWithoutNumberSign)
{
    struct Case {
        const char* text;
        bool accepted;
        float r, g, b, a;
    };
    const float half = 128.0f / 255.0f;
    const Case cases[] = {
        {"#FF8000", true, 1, half, 0, 1},
        {"ff8000", true, 1, half, 0, 1},
        {"#fF8000", true, 1, half, 0, 1},
        {"#FF800080", true, 1, half, 0, half},
        {"#00000000", true, 0, 0, 0, 0},
        {"#FFF", false, 0, 0, 0, 0},
        {"#FF8000F", false, 0, 0, 0, 0},
        {"#FF80000", false, 0, 0, 0, 0},
        {"#GG8000", false, 0, 0, 0, 0},
        {"##FF8000", false, 0, 0, 0, 0},
        {"#FF 800", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"#", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float r = -1, g = -1, b = -1, a = -1;
        EXPECT_EQ(parseHexColor(c.text, r, g, b, a), c.accepted);
        if (c.accepted) {
            EXPECT_FLOAT_EQ(r, c.r);
            EXPECT_FLOAT_EQ(g, c.g);
            EXPECT_FLOAT_EQ(b, c.b);
            EXPECT_FLOAT_EQ(a, c.a);
        } else {
            EXPECT_EQ(r, -1.0f);
        }
    }
}

TEST(TuningPresetsTest, ThreeTypesInTableOrder)
{
    EXPECT_EQ(tuningPresetsFor("ceruleandreams").size(), 31u);
    EXPECT_EQ(tuningPresetsFor("cables").size(), 29u);
    EXPECT_EQ(tuningPresetsFor("bluemass").size(), 40u);
    EXPECT_TRUE(tuningPresetsFor("CABLES").empty());
    EXPECT_TRUE(tuningPresetsFor("glitch").empty());
    EXPECT_TRUE(tuningPresetsFor("").empty());

    const auto cables = tuningPresetsFor("cables");
    EXPECT_STREQ(cables.front().uniform, "uCableCount");
    EXPECT_EQ(cables.front().setter, PresetSetter::Int);
    EXPECT_EQ(cables.front().intValue, 23);
    EXPECT_STREQ(cables.back().uniform, "uGamma");
    EXPECT_EQ(cables.back().value[0], 0.454545f);
    const auto blueMass = tuningPresetsFor("bluemass");
    EXPECT_STREQ(blueMass.back().uniform, "uHeightColor");
    EXPECT_EQ(blueMass.back().setter, PresetSetter::Vec3);
    // Every uniform appears once per type.
    for (const char* type : {"ceruleandreams", "cables", "bluemass"}) {
        const auto rows = tuningPresetsFor(type);
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = i + 1; j < rows.size(); ++j)
                EXPECT_NE(std::string(rows[i].uniform), rows[j].uniform) << type;
    }
}
