#pragma once
// One headless GL 3.3 core context shared by every test of a process, plus helpers to draw
// into small render targets and read the pixels back.

#include "gl/glFunctions.h"
#include "gl/renderTarget.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Opens the hidden window and context, loads the entry points and makes the quad, once per
// process. False when any step failed.
bool ensureGlContext();

// Entry points only the tests use: uniform read-back and object queries.
struct GlTestFunctions {
    PFNGLGETUNIFORMFVPROC glGetUniformfv = nullptr;
    PFNGLGETUNIFORMIVPROC glGetUniformiv = nullptr;
    PFNGLISPROGRAMPROC glIsProgram = nullptr;
    PFNGLISSHADERPROC glIsShader = nullptr;
    PFNGLISFRAMEBUFFERPROC glIsFramebuffer = nullptr;
    PFNGLISVERTEXARRAYPROC glIsVertexArray = nullptr;
    PFNGLISBUFFERPROC glIsBuffer = nullptr;
};
const GlTestFunctions& glt();

// Every GL test derives from this; the body does not run without a context.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

using Rgba = std::array<int, 4>;
// One pixel of the bound read framebuffer; origin bottom-left.
Rgba readPixel(int x, int y);
// One pixel of a target, leaving the bound framebuffer as it was.
Rgba readTargetPixel(const RenderTarget& target, int x, int y);
// Draw framebuffer binding and viewport as they are now.
GLint boundFramebuffer();
std::array<GLint, 4> currentViewport();

// Binds a target made at this size with the viewport on it and clears it to the colour.
RenderTarget bindNewTarget(int width, int height, float r = 0.0f, float g = 0.0f, float b = 0.0f,
                           float a = 0.0f);

// The fragment text with "#version 330 core" and "out vec4 fragColor;" in front.
std::string fragmentSource(const std::string& body);
// Linked with the built-in vertex shader; 0 on failure.
GLuint linkFragment(const std::string& body, const std::string& label = "test");
void deleteProgram(GLuint program);

// Current values of a float or int uniform (count components), read back from GL.
std::vector<float> uniformFloats(GLuint program, const std::string& name, int count);
std::vector<int> uniformInts(GLuint program, const std::string& name, int count);

// Encoded pictures from RGBA rows given top row first, as they appear on screen.
// Channels 3 drops the alpha, so the file has none.
std::string encodePng(int width, int height, const std::vector<uint8_t>& rgba, int channels = 4);
std::string encodeBmp(int width, int height, const std::vector<uint8_t>& rgba);
std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& rgba);
// width x height pixels of one colour.
std::vector<uint8_t> solidPixels(int width, int height, Rgba color);

// True when the pixel is within tolerance of the expected value in every channel.
::testing::AssertionResult pixelNear(const Rgba& actual, const Rgba& expected, int tolerance = 1);
