#pragma once
// Writes captured frames as PNG files on worker threads, so that encoding (far slower than
// drawing and reading back) does not hold up the frame loop. Only pixels cross threads:
// the GL work stays with the caller.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One frame as read back from GL: RGB bytes, bottom row first, rows tightly packed.
struct CapturedFrame {
    int64_t number = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> rgb;
};

struct FrameWriter {
    std::string directory;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable roomFree;
    std::deque<CapturedFrame> queue;
    // Frames waiting at most; a full queue makes the submitter wait, which bounds memory.
    size_t maxQueued = 4;
    bool stopping = false;
    int64_t written = 0;
    int64_t failed = 0;
};

// "DIR/frame_000001.png" for frame 1.
std::string captureFileName(const std::string& directory, int64_t frameNumber);

// Encodes bottom-up RGB rows as a PNG with the top row first; false when it cannot write.
bool writePngTopRowFirst(const std::string& path, int32_t width, int32_t height,
                         const unsigned char* rgbBottomUp);

// The same for rows stored top row first.
bool writePngTopDown(const std::string& path, int32_t width, int32_t height,
                     const unsigned char* rgbTopDown);

// Creates the directory and starts the workers (0 picks a count from the machine); false
// with one log line when the directory cannot be made.
bool startFrameWriter(FrameWriter& writer, const std::string& directory, int workerCount);
void submitFrame(FrameWriter& writer, CapturedFrame frame);
// Writes whatever is still queued, stops the workers and prints the summary line.
void finishFrameWriter(FrameWriter& writer);
