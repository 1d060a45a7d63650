#include "gl/textureCache.h"

#include "config/logOutput.h"
#include "gl/imageDecode.h"

#include <cstdio>
#include <unordered_map>

namespace {

std::unordered_map<std::string, TextureRef>& textureCache()
{
    static std::unordered_map<std::string, TextureRef> cache;
    return cache;
}

GLuint uploadTexture(const DecodedImage& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

TextureRef loadTexture(const std::string& path)
{
    if (path.empty())
        return TextureRef{};
    auto& cache = textureCache();
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;

    // A picture larger than the driver allows would upload as an incomplete texture that
    // samples black; it is refused from its header like an undecodable file, before its pixels
    // (up to gigabytes for a small hostile file) are decoded.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const DecodedImage image = decodeImageFile(path, maxSize);
    GLuint texture = 0;
    if (image.pixels != nullptr) {
        texture = uploadTexture(image);
        // Said when the picture enters the cache; a later build finds it there silently.
        const LogRecordingPause once;
        if (texture != 0)
            logPrintf("  [TEX] %s (%dx%d)\n", path.c_str(), image.width, image.height);
    }
    if (texture == 0) {
        // A file that is no picture file at all (a FIFO, a device, over the size cap) says why.
        if (!image.fileProblem.empty())
            logPrintf("  [WARN] Texture load failed: %s (%s)\n", path.c_str(),
                      image.fileProblem.c_str());
        else
            logPrintf("  [WARN] Texture load failed: %s\n", path.c_str());
        return TextureRef{};
    }
    TextureRef ref{texture, image.width, image.height, path};
    cache.emplace(path, ref);
    return ref;
}

void releaseTextureCache()
{
    auto& cache = textureCache();
    for (auto& [path, ref] : cache) {
        if (ref.texture != 0)
            glDeleteTextures(1, &ref.texture);
    }
    cache.clear();
}

size_t cachedTextureCount() { return textureCache().size(); }
