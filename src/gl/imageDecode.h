#pragma once
// Image files to RGBA bytes in GL row order (bottom row first), so texture coordinate (0, 0)
// is the picture's lower-left corner. No GL here: the colour fonts decode their atlases too.

#include <cstdint>
#include <memory>
#include <string>

// Gives decoder-allocated pixels back to the decoder.
struct DecodedPixelsFree {
    void operator()(unsigned char* pixels) const;
};

struct DecodedImage {
    // width * height * 4 bytes, RGBA; row 0 is the picture's last row. Null on failure.
    std::unique_ptr<unsigned char[], DecodedPixelsFree> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// PNG, JPEG, BMP, GIF (first frame), TGA, PSD, HDR (tone mapped), PIC and PNM; pictures without
// alpha get 255. An empty result for a missing, truncated or undecodable file, and for a
// picture wider or taller than maxDimension pixels when that is above 0 (checked from the
// header, before any pixel is decoded).
DecodedImage decodeImageFile(const std::string& path, int32_t maxDimension = 0);
// The same from bytes already in memory.
DecodedImage decodeImageBytes(const unsigned char* bytes, size_t byteCount,
                              int32_t maxDimension = 0);
