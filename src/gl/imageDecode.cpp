#include "gl/imageDecode.h"

#include "shaders/fileAccess.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

DecodedImage decodeImageBytes(const unsigned char* bytes, size_t byteCount, int32_t maxDimension)
{
    DecodedImage result;
    if (bytes == nullptr || byteCount == 0 || byteCount > static_cast<size_t>(INT_MAX))
        return result;
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    if (maxDimension > 0) {
        if (stbi_info_from_memory(bytes, static_cast<int>(byteCount), &width, &height,
                                  &channelsInFile) == 0)
            return result;
        if (width > maxDimension || height > maxDimension)
            return result;
    }
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(byteCount), &width, &height,
                                             &channelsInFile, 4);
    if (decoded == nullptr)
        return result;
    if (width <= 0 || height <= 0) {
        stbi_image_free(decoded);
        return result;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    result.pixels = std::make_unique<unsigned char[]>(rowBytes * static_cast<size_t>(height));
    // Output row k is source row height - 1 - k: the picture is stored bottom-up for GL.
    for (int row = 0; row < height; ++row) {
        const stbi_uc* source = decoded + static_cast<size_t>(height - 1 - row) * rowBytes;
        std::memcpy(result.pixels.get() + static_cast<size_t>(row) * rowBytes, source, rowBytes);
    }
    stbi_image_free(decoded);
    result.width = width;
    result.height = height;
    return result;
}

DecodedImage decodeImageFile(const std::string& path, int32_t maxDimension)
{
    const std::vector<unsigned char> bytes = readBinaryFile(path);
    if (bytes.empty())
        return DecodedImage{};
    return decodeImageBytes(bytes.data(), bytes.size(), maxDimension);
}
