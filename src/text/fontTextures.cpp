#include "text/fontTextures.h"

#include "config/logOutput.h"
#include "gl/imageDecode.h"
#include "shaders/fileAccess.h"
#include "text/bitmapFont.h"

#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

GLuint bitmapFont = 0;

// bitmapfont.json as a JSON tree, read within the description size limit; numbers that are
// not finite are dropped with their own line. False after one line naming the file and why.
bool readBitmapFontJson(const std::string& path, JsonValue& root)
{
    const FileRead read = readFileCapped(path, kMaxDescriptionFileBytes);
    if (!read.ok()) {
        logPrintf("[FONT] Cannot read %s: %s\n", path.c_str(), read.problem.c_str());
        return false;
    }
    root = parseJson(textWithoutCarriageReturns(read.bytes));
    dropNonFiniteNumbers(root, path);
    return true;
}

// Colour fonts by the base directory and path they were asked for, shared by every text
// effect using one: a rebuild at a loop finds its fonts here instead of decoding the atlas
// again. Each holder counts; the last release deletes the atlas.
struct SharedFont {
    ColorFont font;
    size_t holders = 0;
};

std::unordered_map<std::string, SharedFont>& sharedFonts()
{
    static std::unordered_map<std::string, SharedFont> fonts;
    return fonts;
}

std::unordered_map<GLuint, std::string>& sharedFontKeys()
{
    static std::unordered_map<GLuint, std::string> keys;
    return keys;
}

void printLoadedFont(const ColorFont& font)
{
    logPrintf("[KTEXT] Loaded color font: %s (%d glyphs, %dx%d, cell=%dx%d, lineAdvance=%.1f)\n",
              font.texturePath.c_str(), colorFontGlyphCount(font), font.textureWidth,
              font.textureHeight, font.cellWidth, font.cellHeight,
              static_cast<double>(font.lineAdvance));
}

}  // namespace

bool loadColorFont(const std::string& baseDir, const std::string& fontPath, ColorFont& font)
{
    if (font.textureId != 0) return true;
    const std::string key = baseDir + '\0' + fontPath;
    auto shared = sharedFonts().find(key);
    if (shared != sharedFonts().end()) {
        font = shared->second.font;
        ++shared->second.holders;
        printLoadedFont(font);
        return true;
    }
    const ColorFontSource source = readColorFontSource(baseDir, fontPath, font);
    if (!source.problem.empty()) {
        logPrintf("[KTEXT] %s\n", source.problem.c_str());
        return false;
    }
    const std::string& texturePath = source.texturePath;
    // An atlas larger than the driver allows is refused from its header, before decoding.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const DecodedImage image = decodeImageFile(texturePath, maxSize);
    if (image.pixels == nullptr) {
        logPrintf("[KTEXT] Failed to load texture: %s\n", texturePath.c_str());
        return false;
    }
    font.texturePath = texturePath;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    font.textureId = texture;

    buildColorGlyphs(font, RgbaView{image.pixels.get(), image.width, image.height});
    printLoadedFont(font);
    sharedFonts()[key] = SharedFont{font, 1};
    sharedFontKeys()[texture] = key;
    return true;
}

void releaseColorFont(ColorFont& font)
{
    if (font.textureId != 0) {
        const GLuint texture = font.textureId;
        auto key = sharedFontKeys().find(texture);
        bool lastHolder = true;
        if (key != sharedFontKeys().end()) {
            auto shared = sharedFonts().find(key->second);
            if (shared != sharedFonts().end() && --shared->second.holders > 0) {
                lastHolder = false;
            } else {
                if (shared != sharedFonts().end()) sharedFonts().erase(shared);
                sharedFontKeys().erase(key);
            }
        }
        if (lastHolder) glDeleteTextures(1, &texture);
    }
    font = ColorFont{};
}

void loadBitmapFont(const std::string& configDir)
{
    if (bitmapFont != 0) return;
    const std::string path = findBitmapFontFile(configDir);
    if (path.empty()) {
        logPrintf("[FONT] bitmapfont.json not found\n");
        return;
    }
    JsonValue root;
    if (!readBitmapFontJson(path, root)) return;
    const BitmapFontGlyphs glyphs = readBitmapFontGlyphs(root);
    if (glyphs.tooLargeCount > 0) {
        logPrintf("[FONT] Left out %d glyphs with codes above %d (texts are single bytes)\n",
                  glyphs.tooLargeCount, kBitmapFontMaxCode);
    }
    if (glyphs.texels.empty()) {
        // Without this line an unusable font would only show as blank bitmap texts.
        logPrintf("[FONT] No usable glyph in %s\n", path.c_str());
        return;
    }
    glGenTextures(1, &bitmapFont);
    glBindTexture(GL_TEXTURE_1D, bitmapFont);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_R32I, static_cast<GLsizei>(glyphs.texels.size()), 0, GL_RED_INTEGER,
                 GL_INT, glyphs.texels.data());
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_1D, 0);
    logPrintf("[FONT] Loaded %d glyphs (maxCode=%d)\n", glyphs.glyphCount, glyphs.maxCode);
}

GLuint bitmapFontTexture() { return bitmapFont; }

void releaseBitmapFont()
{
    if (bitmapFont != 0) glDeleteTextures(1, &bitmapFont);
    bitmapFont = 0;
}
