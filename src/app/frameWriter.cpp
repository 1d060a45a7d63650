#include "app/frameWriter.h"

#include "config/logOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <zlib.h>

namespace {

// zlib at its fastest level: PNG encoding is what bounds a capturing run, and level 1
// costs little size on rendered frames.
unsigned char* compressWithZlib(unsigned char* data, int length, int* outLength, int)
{
    uLongf capacity = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (!out) return nullptr;
    if (compress2(out, &capacity, data, static_cast<uLong>(length), 1) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(capacity);
    return out;
}

} // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS compressWithZlib
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::string captureFileName(const std::string& directory, int64_t frameNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frameNumber));
    return (std::filesystem::path(directory) / name).string();
}

namespace {

bool writePngRows(const std::string& path, int32_t width, int32_t height,
                  const unsigned char* topRow, int strideBytes)
{
    int length = 0;
    // The "up" filter suits rendered frames and is cheaper than trying all five; set once,
    // before any worker reads it.
    static std::once_flag filterChosen;
    std::call_once(filterChosen, [] { stbi_write_force_png_filter = 2; });
    unsigned char* png = stbi_write_png_to_mem(topRow, strideBytes, width, height, 3, &length);
    if (!png) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(png, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
        ok = std::fclose(file) == 0 && ok;
    }
    STBIW_FREE(png);
    return ok;
}

} // namespace

bool writePngTopRowFirst(const std::string& path, int32_t width, int32_t height,
                         const unsigned char* rgbBottomUp)
{
    if (width <= 0 || height <= 0 || !rgbBottomUp) return false;
    const int stride = width * 3;
    // Start at the top row and walk down through memory with a negative stride.
    const unsigned char* topRow = rgbBottomUp + static_cast<size_t>(height - 1) * stride;
    return writePngRows(path, width, height, topRow, -stride);
}

bool writePngTopDown(const std::string& path, int32_t width, int32_t height,
                     const unsigned char* rgbTopDown)
{
    if (width <= 0 || height <= 0 || !rgbTopDown) return false;
    return writePngRows(path, width, height, rgbTopDown, width * 3);
}

namespace {

void writerLoop(FrameWriter* writer)
{
    for (;;) {
        CapturedFrame frame;
        {
            std::unique_lock<std::mutex> lock(writer->mutex);
            writer->workReady.wait(lock, [&] { return writer->stopping || !writer->queue.empty(); });
            if (writer->queue.empty()) return;
            frame = std::move(writer->queue.front());
            writer->queue.pop_front();
        }
        writer->roomFree.notify_one();
        const std::string path = captureFileName(writer->directory, frame.number);
        const bool ok = writePngTopRowFirst(path, frame.width, frame.height, frame.rgb.data());
        if (!ok) logPrintf("[CAPTURE] Cannot write %s\n", path.c_str());
        std::lock_guard<std::mutex> lock(writer->mutex);
        (ok ? writer->written : writer->failed) += 1;
    }
}

} // namespace

bool startFrameWriter(FrameWriter& writer, const std::string& directory, int workerCount)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory, error)) {
        logPrintf("[CAPTURE] Cannot create %s\n", directory.c_str());
        return false;
    }
    writer.directory = directory;
    if (workerCount <= 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        // Leave room for the GL thread and llvmpipe's own threads.
        workerCount = static_cast<int>(std::clamp(cores / 2, 1u, 8u));
    }
    writer.maxQueued = static_cast<size_t>(workerCount) * 2;
    for (int i = 0; i < workerCount; ++i) writer.workers.emplace_back(writerLoop, &writer);
    logPrintf("[CAPTURE] Writing frames to %s (%d encoder threads)\n", directory.c_str(),
              workerCount);
    return true;
}

void submitFrame(FrameWriter& writer, CapturedFrame frame)
{
    {
        std::unique_lock<std::mutex> lock(writer.mutex);
        writer.roomFree.wait(lock, [&] { return writer.queue.size() < writer.maxQueued; });
        writer.queue.push_back(std::move(frame));
    }
    writer.workReady.notify_one();
}

void finishFrameWriter(FrameWriter& writer)
{
    if (writer.workers.empty()) return;
    {
        std::lock_guard<std::mutex> lock(writer.mutex);
        writer.stopping = true;
    }
    writer.workReady.notify_all();
    for (std::thread& worker : writer.workers) worker.join();
    writer.workers.clear();
    logPrintf("[CAPTURE] %lld frames written to %s (%lld failed)\n",
              static_cast<long long>(writer.written), writer.directory.c_str(),
              static_cast<long long>(writer.failed));
}
