#include "glTestSupport.h"

#include "gl/builtinShaders.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "platform/sdlWindow.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Mesa's own allocations trip LeakSanitizer. The test environment cannot carry ASAN_OPTIONS
// next to SDL_VIDEODRIVER (test discovery keeps only the first ENVIRONMENT entry), so the
// binary sets its own default.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

GlTestFunctions testFunctions;

template <typename Pointer>
bool fetch(Pointer& slot, const char* name)
{
    slot = reinterpret_cast<Pointer>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

bool openContext()
{
    static PlayerWindow window = createPlayerWindow(64, 64, false, true);
    if (window.window == nullptr || window.context == nullptr) {
        std::printf("test context failed: %s\n", SDL_GetError());
        return false;
    }
    if (!loadGlFunctions())
        return false;
    createFullscreenQuad();
    return fetch(testFunctions.glGetUniformfv, "glGetUniformfv") &&
           fetch(testFunctions.glGetUniformiv, "glGetUniformiv") &&
           fetch(testFunctions.glIsProgram, "glIsProgram") &&
           fetch(testFunctions.glIsShader, "glIsShader") &&
           fetch(testFunctions.glIsFramebuffer, "glIsFramebuffer") &&
           fetch(testFunctions.glIsVertexArray, "glIsVertexArray") &&
           fetch(testFunctions.glIsBuffer, "glIsBuffer");
}

void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool ensureGlContext()
{
    static const bool ready = openContext();
    return ready;
}

const GlTestFunctions& glt() { return testFunctions; }

void GlTest::SetUp() { ASSERT_TRUE(ensureGlContext()) << "no headless GL 3.3 context"; }

void GlTest::TearDown()
{
    if (!ensureGlContext())
        return;
    // Leave no state behind that the next test could lean on.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glUseProgram(0);
    glDisable(GL_BLEND);
    glViewport(0, 0, 64, 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

Rgba readPixel(int x, int y)
{
    unsigned char bytes[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba readTargetPixel(const RenderTarget& target, int x, int y)
{
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
    const Rgba pixel = readPixel(x, y);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixel;
}

GLint boundFramebuffer()
{
    GLint binding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

std::array<GLint, 4> currentViewport()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

RenderTarget bindNewTarget(int width, int height, float r, float g, float b, float a)
{
    RenderTarget target;
    ensureRenderTarget(target, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    return target;
}

std::string fragmentSource(const std::string& body)
{
    return "#version 330 core\nin vec2 vUV;\nout vec4 fragColor;\n" + body;
}

GLuint linkFragment(const std::string& body, const std::string& label)
{
    return linkProgram(defaultVertexSource, fragmentSource(body), label);
}

void deleteProgram(GLuint program)
{
    forgetProgramUniforms(program);
    if (program != 0)
        gl.glDeleteProgram(program);
}

std::vector<float> uniformFloats(GLuint program, const std::string& name, int count)
{
    std::vector<float> values(16, -12345.0f);
    const GLint location = gl.glGetUniformLocation(program, name.c_str());
    if (location >= 0)
        glt().glGetUniformfv(program, location, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
}

std::vector<int> uniformInts(GLuint program, const std::string& name, int count)
{
    std::vector<int> values(16, -12345);
    const GLint location = gl.glGetUniformLocation(program, name.c_str());
    if (location >= 0)
        glt().glGetUniformiv(program, location, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
}

std::string encodePng(int width, int height, const std::vector<uint8_t>& rgba, int channels)
{
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (channels == 4 || i % 4 != 3)
            packed.push_back(rgba[i]);
    }
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, width, height, channels, packed.data(),
                           width * channels);
    return out;
}

std::string encodeBmp(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::string out;
    stbi_write_bmp_to_func(appendBytes, &out, width, height, 4, rgba.data());
    return out;
}

std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::string out;
    stbi_write_jpg_to_func(appendBytes, &out, width, height, 4, rgba.data(), 100);
    return out;
}

std::vector<uint8_t> solidPixels(int width, int height, Rgba color)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c)
            pixels.push_back(static_cast<uint8_t>(color[static_cast<size_t>(c)]));
    return pixels;
}

::testing::AssertionResult pixelNear(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (size_t c = 0; c < 4; ++c) {
        if (std::abs(actual[c] - expected[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                   << actual[3] << ") expected (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}
