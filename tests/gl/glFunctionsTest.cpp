#include "glTestSupport.h"

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kExpectedOrder = {
    "glCreateShader", "glShaderSource", "glCompileShader", "glGetShaderiv",
    "glGetShaderInfoLog", "glCreateProgram", "glAttachShader", "glLinkProgram",
    "glGetProgramiv", "glGetProgramInfoLog", "glGetActiveUniform", "glUseProgram",
    "glDeleteShader", "glDeleteProgram", "glGetUniformLocation", "glUniform1f",
    "glUniform1i", "glUniform2f", "glUniform3f", "glUniform4f",
    "glGenVertexArrays", "glBindVertexArray", "glDeleteVertexArrays", "glGenBuffers",
    "glBindBuffer", "glDeleteBuffers", "glBufferData", "glEnableVertexAttribArray",
    "glVertexAttribPointer", "glGenFramebuffers", "glBindFramebuffer", "glDeleteFramebuffers",
    "glFramebufferTexture2D", "glCheckFramebufferStatus", "glActiveTexture",
};

std::vector<std::string> requested;
std::string missingName;
int dummyTarget = 0;

void* recordingLookup(const char* name)
{
    requested.emplace_back(name);
    return missingName == name ? nullptr : &dummyTarget;
}

}  // namespace

TEST(GlFunctionsTest, AskedForAllEntriesInOrder)
{
    requested.clear();
    missingName.clear();
    GlFunctions table;
    EXPECT_TRUE(loadGlFunctionsFrom(recordingLookup, table));
    EXPECT_EQ(requested, kExpectedOrder);
    EXPECT_EQ(static_cast<int>(requested.size()), kGlFunctionCount);
    EXPECT_NE(table.glActiveTexture, nullptr);
}

TEST(GlFunctionsTest, StopsAtFirstMissingEntry)
{
    struct Case {
        const char* missing;
        size_t askedCount;
    };
    const Case cases[] = {{"glCreateShader", 1}, {"glGetActiveUniform", 11},
                          {"glGenVertexArrays", 21}, {"glActiveTexture", 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        requested.clear();
        missingName = c.missing;
        GlFunctions table;
        EXPECT_FALSE(loadGlFunctionsFrom(recordingLookup, table));
        ASSERT_EQ(requested.size(), c.askedCount);
        EXPECT_EQ(requested.back(), c.missing);
        // Nothing after the missing entry was fetched.
        if (c.askedCount < 35) {
            EXPECT_EQ(table.glActiveTexture, nullptr);
        }
    }
}

TEST_F(GlTest, RealContextIsCoreThreeThreeOrNewerWithEveryEntry)
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_TRUE(loadGlFunctions());
    EXPECT_NE(gl.glCreateShader, nullptr);
    EXPECT_NE(gl.glActiveTexture, nullptr);
}
