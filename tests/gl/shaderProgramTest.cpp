#include "glTestSupport.h"

#include "gl/builtinShaders.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"
#include "support/testSupport.h"

#include <climits>
#include <functional>
#include <limits>

namespace {

size_t countOf(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(GlTest, LinkFailuresGiveProgramZeroAndOneLine)
{
    const std::string goodFragment = fragmentSource("void main() { fragColor = vec4(1.0); }");
    struct Case {
        const char* name;
        std::string vertex;
        std::string fragment;
        size_t shaderErrors;
        size_t linkErrors;
    };
    const Case cases[] = {
        {"empty vertex", "", goodFragment, 0, 0},
        {"empty fragment", defaultVertexSource, "", 0, 0},
        {"fragment does not compile", defaultVertexSource,
         fragmentSource("void main() { fragColor = vec4(1.0) }"), 1, 0},
        {"vertex does not compile", "#version 330 core\nvoid main() { gl_Position = 1; }",
         fragmentSource("void main() { fragColor = vec4(1.0) }"), 1, 0},
        {"no main in fragment", defaultVertexSource, fragmentSource("void other() {}"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLuint program = 99;
        const std::string out =
            captureStdout([&] { program = linkProgram(c.vertex, c.fragment, "Broken"); });
        EXPECT_EQ(program, 0u);
        EXPECT_EQ(countOf(out, "[SHADER ERROR] Broken:\n"), c.shaderErrors) << out;
        EXPECT_EQ(countOf(out, "[LINK ERROR] Broken:\n"), c.linkErrors) << out;
        if (c.shaderErrors + c.linkErrors == 0)
            EXPECT_EQ(out, "");
        else  // The driver's log follows the label line.
            EXPECT_GT(out.size(), std::string("[LINK ERROR] Broken:\n\n").size());
    }
    const GLuint good = linkProgram(defaultVertexSource, goodFragment, "Good");
    EXPECT_NE(good, 0u);
    EXPECT_TRUE(glt().glIsProgram(good));
    deleteProgram(good);
}

TEST_F(GlTest, SettersAdaptToTheDeclaredType)
{
    using Setter = std::function<bool(GLuint)>;
    struct Case {
        const char* declaration;
        const char* use;
        Setter set;
        bool written;
        std::vector<float> expected;
    };
    const auto f = [](float v) {
        return [v](GLuint p) { return setUniformFloat(p, "uValue", v); };
    };
    const auto i = [](int v) { return [v](GLuint p) { return setUniformInt(p, "uValue", v); }; };
    const auto v2 = [](GLuint p) { return setUniformVec2(p, "uValue", 1, 2); };
    const auto v3 = [](GLuint p) { return setUniformVec3(p, "uValue", 1, 2, 3); };
    const auto v4 = [](GLuint p) { return setUniformVec4(p, "uValue", 1, 2, 3, 4); };
    const Case cases[] = {
        {"float", "uValue", f(2.5f), true, {2.5f}},
        {"int", "float(uValue)", f(2.5f), true, {3}},
        {"int", "float(uValue)", f(-2.5f), true, {-3}},
        {"int", "float(uValue)", f(2.4f), true, {2}},
        {"int", "float(uValue)", i(7), true, {7}},
        {"float", "uValue", i(7), true, {7}},
        {"bool", "(uValue ? 1.0 : 0.0)", i(1), true, {1}},
        {"sampler2D", "texture(uValue, vUV).r", f(3.0f), true, {3}},
        {"sampler2D", "texture(uValue, vUV).r", i(2), true, {2}},
        {"vec2", "uValue.x", f(1.0f), false, {9, 9}},
        {"vec2", "uValue.x", v2, true, {1, 2}},
        {"vec2", "uValue.x", v3, true, {1, 2}},
        {"vec2", "uValue.x", v4, true, {1, 2}},
        {"vec3", "uValue.x", v2, true, {1, 2, 0}},
        {"vec3", "uValue.x", v3, true, {1, 2, 3}},
        {"vec3", "uValue.x", v4, true, {1, 2, 3}},
        {"vec4", "uValue.x", v2, true, {1, 2, 0, 1}},
        {"vec4", "uValue.x", v3, true, {1, 2, 3, 1}},
        {"vec4", "uValue.x", v4, true, {1, 2, 3, 4}},
        {"float", "uValue", v2, false, {9}},
        {"ivec2", "float(uValue.x)", v2, false, {9, 9}},
        {"uint", "float(uValue)", i(4), false, {9}},
        {"mat2", "uValue[0][0]", f(4.0f), false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declaration) + " <- " + std::to_string(c.expected.size()));
        const GLuint program = linkFragment(std::string("uniform ") + c.declaration +
                                            " uValue;\nvoid main() { fragColor = vec4(" + c.use +
                                            "); }");
        ASSERT_NE(program, 0u);
        gl.glUseProgram(program);
        const UniformInfo* info = findUniform(program, "uValue");
        ASSERT_NE(info, nullptr);
        const bool isInt = isIntegerLikeUniform(info->type) || info->type == GL_INT_VEC2 ||
                           info->type == GL_UNSIGNED_INT;
        // A sentinel in every component shows which ones a setter wrote.
        switch (info->type) {
        case GL_FLOAT: gl.glUniform1f(info->location, 9); break;
        case GL_FLOAT_VEC2: gl.glUniform2f(info->location, 9, 9); break;
        case GL_FLOAT_VEC3: gl.glUniform3f(info->location, 9, 9, 9); break;
        case GL_FLOAT_VEC4: gl.glUniform4f(info->location, 9, 9, 9, 9); break;
        default: break;
        }
        EXPECT_EQ(c.set(program), c.written);
        if (!isInt) {
            EXPECT_EQ(uniformFloats(program, "uValue", static_cast<int>(c.expected.size())),
                      c.expected);
        } else if (c.written) {
            const std::vector<int> ints = uniformInts(program, "uValue", 1);
            EXPECT_EQ(static_cast<float>(ints[0]), c.expected[0]);
        }
        deleteProgram(program);
    }
}

TEST_F(GlTest, StandardUniformsReachTheColour)
{
    const GLuint program = linkFragment(
        "uniform float iTime; uniform vec3 iResolution; uniform int iFrame; uniform float uAlpha;\n"
        "void main() { fragColor = vec4(iTime / 10.0, iResolution.x / 255.0,\n"
        "  float(iFrame) / 255.0, uAlpha * iResolution.z); }");
    ASSERT_NE(program, 0u);
    RenderTarget target = bindNewTarget(32, 16);
    gl.glUseProgram(program);
    setStandardUniforms(program, 2.0f, 77, 0.6f, 32, 16);
    drawFullscreenQuad();
    EXPECT_TRUE(pixelNear(readTargetPixel(target, 5, 5), {51, 32, 77, 153}));
    releaseRenderTarget(target);
    deleteProgram(program);
}

TEST_F(GlTest, StandardUniformsFollowEachDeclaration)
{
    struct Case {
        const char* declarations;
        const char* name;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"uniform vec2 iResolution;", "iResolution", {40, 30}},
        {"uniform vec3 iResolution;", "iResolution", {40, 30, 1}},
        {"uniform vec4 iResolution;", "iResolution", {40, 30, 1, 1}},
        {"uniform vec3 uResolution;", "uResolution", {40, 30, 1}},
        {"uniform float uTime;", "uTime", {2.5f}},
        {"uniform int iTime;", "iTime", {3}},
        {"uniform float iFrame;", "iFrame", {12}},
        {"uniform vec4 iMouse;", "iMouse", {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declarations);
        const std::string use = std::string("float(") + c.name +
                                (c.expected.size() > 1 ? ".x" : "") + ")";
        const GLuint program = linkFragment(std::string(c.declarations) +
                                            "\nvoid main() { fragColor = vec4(" + use + "); }");
        ASSERT_NE(program, 0u);
        gl.glUseProgram(program);
        setStandardUniforms(program, 2.5f, 12, 1.0f, 40, 30);
        if (std::string(c.declarations).find("int ") != std::string::npos)
            EXPECT_EQ(uniformInts(program, c.name, 1)[0], static_cast<int>(c.expected[0]));
        else
            EXPECT_EQ(uniformFloats(program, c.name, static_cast<int>(c.expected.size())),
                      c.expected);
        deleteProgram(program);
    }
}

TEST_F(GlTest, ChannelResolutionsForArraysOfFourAndTwo)
{
    const std::array<TextureRef, 4> channels = {TextureRef{7, 10, 20, "a"}, TextureRef{},
                                                TextureRef{8, 30, 40, "c"}, TextureRef{}};
    const InputTexture input{9, 7, 8, 3};
    struct Case {
        int arraySize;
        const InputTexture* input;
        std::vector<std::vector<float>> expected;
    };
    const InputTexture sizelessInput{9, 0, -1, 1};
    const Case cases[] = {
        {4, nullptr, {{10, 20}, {64, 32}, {30, 40}, {64, 32}}},
        {4, &input, {{10, 20}, {64, 32}, {30, 40}, {7, 8}}},
        {4, &sizelessInput, {{10, 20}, {64, 32}, {30, 40}, {64, 32}}},
        {2, &input, {{10, 20}, {64, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arraySize);
        std::string sum;
        for (int e = 0; e < c.arraySize; ++e)
            sum += " + iChannelResolution[" + std::to_string(e) + "].x";
        const std::string declaration =
            "uniform vec2 iChannelResolution[" + std::to_string(c.arraySize) + "];\n";
        const GLuint program =
            linkFragment(declaration + "void main() { fragColor = vec4(0.0" + sum + "); }");
        ASSERT_NE(program, 0u);
        const UniformInfo* info = findUniform(program, "iChannelResolution");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->size, c.arraySize);
        gl.glUseProgram(program);
        setChannelResolutions(program, channels, 64, 32, c.input);
        for (size_t e = 0; e < c.expected.size(); ++e)
            EXPECT_EQ(uniformFloats(program, "iChannelResolution[" + std::to_string(e) + "]", 2),
                      c.expected[e])
                << "element " << e;
        deleteProgram(program);
    }
}

TEST_F(GlTest, ChannelResolutionsReachTheShaderToyVec3Declaration)
{
    const std::array<TextureRef, 4> channels = {TextureRef{7, 10, 20, "a"}, TextureRef{},
                                                TextureRef{}, TextureRef{}};
    const GLuint program = linkFragment(
        "uniform vec3 iChannelResolution[4];\n"
        "void main() { fragColor = vec4(iChannelResolution[0] + iChannelResolution[3], 1.0); }");
    ASSERT_NE(program, 0u);
    gl.glUseProgram(program);
    setChannelResolutions(program, channels, 64, 32, nullptr);
    EXPECT_EQ(uniformFloats(program, "iChannelResolution[0]", 3), (std::vector<float>{10, 20, 1}));
    EXPECT_EQ(uniformFloats(program, "iChannelResolution[3]", 3), (std::vector<float>{64, 32, 1}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    deleteProgram(program);
}

TEST_F(GlTest, ProgramZeroAndUndeclaredNamesWriteNothing)
{
    EXPECT_TRUE(uniformTableFor(0).empty());
    EXPECT_EQ(findUniform(0, "iTime"), nullptr);
    EXPECT_FALSE(setUniformFloat(0, "iTime", 1.0f));
    EXPECT_FALSE(setUniformInt(0, "iFrame", 1));
    EXPECT_FALSE(setUniformVec4(0, "iMouse", 1, 2, 3, 4));

    const GLuint program =
        linkFragment("uniform float uUsed;\nvoid main() { fragColor = vec4(uUsed); }");
    ASSERT_NE(program, 0u);
    gl.glUseProgram(program);
    EXPECT_FALSE(setUniformFloat(program, "uMissing", 1.0f));
    EXPECT_TRUE(setUniformFloat(program, "uUsed", 1.0f));
    const size_t before = cachedProgramCount();
    forgetProgramUniforms(program);
    EXPECT_EQ(cachedProgramCount(), before - 1);
    forgetProgramUniforms(program);
    forgetProgramUniforms(0);
    EXPECT_EQ(cachedProgramCount(), before - 1);
    // The table is rebuilt on the next lookup.
    EXPECT_NE(findUniform(program, "uUsed"), nullptr);
    deleteProgram(program);
}

TEST(RoundToIntTest, HalvesAwayFromZeroAndClamps)
{
    EXPECT_EQ(roundToInt(2.5f), 3);
    EXPECT_EQ(roundToInt(-2.5f), -3);
    EXPECT_EQ(roundToInt(0.49f), 0);
    EXPECT_EQ(roundToInt(1e20f), INT_MAX);
    EXPECT_EQ(roundToInt(-1e20f), INT_MIN);
    EXPECT_EQ(roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}
