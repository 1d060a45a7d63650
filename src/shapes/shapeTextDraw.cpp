#include "shapes/shapeTextDraw.h"

#include "config/logOutput.h"
#include "gl/shaderProgram.h"
#include "shapes/svgShape.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

// (x, y, u, v) per vertex: the unit square as two triangles, v = 0 on the top row, which is
// the first row of the mask.
constexpr float kUnitSquare[24] = {
    0.0f, 1.0f, 0.0f, 1.0f,  1.0f, 1.0f, 1.0f, 1.0f,  1.0f, 0.0f, 1.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 1.0f,  1.0f, 0.0f, 1.0f, 0.0f,  0.0f, 0.0f, 0.0f, 0.0f,
};

// Masks by logo file, base directory and raster size, shared by every shape effect drawing
// one: a rebuild at a loop finds its mask here instead of rasterizing the logo again. Each
// holder counts; the last release deletes the texture.
struct SharedMask {
    GLuint texture = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t holders = 0;
    // What rasterizing printed, said again at every later request as if it had run.
    std::string log;
};

std::unordered_map<std::string, SharedMask>& sharedMasks()
{
    static std::unordered_map<std::string, SharedMask> masks;
    return masks;
}

std::unordered_map<GLuint, std::string>& sharedMaskKeys()
{
    static std::unordered_map<GLuint, std::string> keys;
    return keys;
}

// The mask texture for these settings: from the shared set, or rasterized and uploaded.
bool acquireMask(ShapeTextSettings& settings, const std::string& baseDir,
                 const std::unordered_map<std::string, std::string>& assets)
{
    const std::string svgPath = svgPathWithAlias(settings.svgPath, assets);
    const std::string key = svgPath + '\0' + baseDir + '\0' + std::to_string(settings.rasterWidth) +
                            'x' + std::to_string(settings.rasterHeight);
    auto shared = sharedMasks().find(key);
    if (shared == sharedMasks().end()) {
        SvgRaster raster =
            rasterizeSvgShape(svgPath, baseDir, settings.rasterWidth, settings.rasterHeight);
        if (!raster.ok)
            return false;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, raster.width, raster.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, raster.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        shared = sharedMasks()
                     .emplace(key, SharedMask{texture, raster.width, raster.height, 0, raster.log})
                     .first;
        sharedMaskKeys()[texture] = key;
    } else {
        logText(shared->second.log);
    }
    SharedMask& mask = shared->second;
    ++mask.holders;
    settings.maskTexture = mask.texture;
    settings.maskWidth = mask.width;
    settings.maskHeight = mask.height;
    return true;
}

void releaseMask(GLuint& texture)
{
    if (texture == 0) return;
    auto key = sharedMaskKeys().find(texture);
    if (key != sharedMaskKeys().end()) {
        auto shared = sharedMasks().find(key->second);
        if (shared != sharedMasks().end() && --shared->second.holders > 0) {
            texture = 0;
            return;
        }
        if (shared != sharedMasks().end()) sharedMasks().erase(shared);
        sharedMaskKeys().erase(key);
    }
    glDeleteTextures(1, &texture);
    texture = 0;
}

}  // namespace

bool createShapeMask(ShapeTextSettings& settings, const std::string& baseDir,
                     const std::unordered_map<std::string, std::string>& assets)
{
    if (!acquireMask(settings, baseDir, assets))
        return false;
    settings.aspect = static_cast<float>(settings.maskWidth) /
                      static_cast<float>(settings.maskHeight > 1 ? settings.maskHeight : 1);

    gl.glGenVertexArrays(1, &settings.vertexArray);
    gl.glGenBuffers(1, &settings.vertexBuffer);
    gl.glBindVertexArray(settings.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, settings.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kUnitSquare), kUnitSquare, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void releaseShapeMask(ShapeTextSettings& settings)
{
    releaseMask(settings.maskTexture);
    if (settings.vertexBuffer != 0)
        gl.glDeleteBuffers(1, &settings.vertexBuffer);
    if (settings.vertexArray != 0)
        gl.glDeleteVertexArrays(1, &settings.vertexArray);
    settings.maskTexture = settings.vertexBuffer = settings.vertexArray = 0;
}

void drawShapeText(const ShapeTextSettings& settings, GLuint program, int targetWidth,
                   int targetHeight)
{
    if (program == 0 || settings.maskTexture == 0)
        return;
    const ShapeTextFrame frame = computeShapeTextFrame(settings, targetWidth, targetHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, frame.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);

    gl.glUseProgram(program);
    const ColorRgba& fill = settings.fillColor;
    const ColorRgba& glow = settings.glowColor;
    setUniformVec2(program, "iResolution", static_cast<float>(targetWidth),
                   static_cast<float>(targetHeight));
    setUniformVec4(program, "uRect", frame.x, frame.y, frame.width, frame.height);
    setUniformFloat(program, "uRotation", settings.rotation * 3.14159265358979f / 180.0f);
    setUniformFloat(program, "uTime", static_cast<float>(settings.time));
    setUniformVec4(program, "uFillColor", fill.r, fill.g, fill.b, fill.a);
    setUniformVec4(program, "uGlowColor", glow.r, glow.g, glow.b, glow.a);
    setUniformFloat(program, "uAlpha", settings.alpha);
    setUniformFloat(program, "uGlow", settings.glow);
    setUniformFloat(program, "uEdge", settings.edge);
    setUniformFloat(program, "uReveal", frame.reveal);
    setUniformFloat(program, "uWaveAmount", frame.waveAmount);
    setUniformFloat(program, "uWaveSpeed", settings.waveSpeed);
    setUniformFloat(program, "uScanSpeed", settings.scanSpeed);
    setUniformVec2(program, "uTexelSize",
                   1.0f / static_cast<float>(settings.maskWidth > 1 ? settings.maskWidth : 1),
                   1.0f / static_cast<float>(settings.maskHeight > 1 ? settings.maskHeight : 1));
    setUniformInt(program, "uMask", 0);

    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, settings.maskTexture);
    gl.glBindVertexArray(settings.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    gl.glBindVertexArray(0);
    gl.glUseProgram(0);
}
