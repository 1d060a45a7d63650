#include "config/logOutput.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The innermost recording in force; the player logs from one thread.
LogRecording* innermost = nullptr;

}  // namespace

void logPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (innermost == nullptr) {
        std::vprintf(format, args);
        va_end(args);
        return;
    }
    char small[512];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length >= 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    logText(text);
}

void logText(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    for (LogRecording* recording = innermost; recording != nullptr; recording = recording->outer_)
        recording->into_ += text;
}

LogRecording::LogRecording(std::string& into) : into_(into), outer_(innermost)
{
    innermost = this;
}

LogRecording::~LogRecording() { innermost = outer_; }

LogRecordingPause::LogRecordingPause() : paused_(innermost) { innermost = nullptr; }

LogRecordingPause::~LogRecordingPause() { innermost = paused_; }
