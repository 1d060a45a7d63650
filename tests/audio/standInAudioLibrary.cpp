// A stand-in for the runtime-loaded audio library: exports the same 14 functions (or all but
// BASS_ChannelPause when built with LV_STAND_IN_WITHOUT_PAUSE), records every call with its
// arguments, and fails the calls a test asks it to fail. Tests reach the record and the
// switches through the standIn* functions.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kStream = 0x5157;
// Stereo 16-bit at 44100 Hz.
constexpr double kBytesPerSecond = 44100.0 * 4.0;

std::string callLog;
std::string failingCall;
uint64_t lengthBytes = 352800;
int errorCode = 0;

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    callLog += line;
    callLog += '\n';
}

int succeedUnless(const char* name)
{
    return failingCall == name ? 0 : 1;
}

} // namespace


extern "C" {

__attribute__((visibility("default"))) void standInReset()
{
    callLog.clear();
    failingCall.clear();
    lengthBytes = 352800;
    errorCode = 0;
}
__attribute__((visibility("default"))) void standInFailCall(const char* name, int code)
{
    failingCall = name;
    errorCode = code;
}
__attribute__((visibility("default"))) void standInSetLengthBytes(uint64_t bytes)
{
    lengthBytes = bytes;
}
__attribute__((visibility("default"))) const char* standInCallLog()
{
    return callLog.c_str();
}

__attribute__((visibility("default"))) int BASS_Init(int device, uint32_t frequency,
                                                     uint32_t flags, void* window,
                                                     const void* classId)
{
    record("BASS_Init(%d,%u,%u,%s,%s)", device, frequency, flags, window ? "window" : "null",
           classId ? "class" : "null");
    return succeedUnless("BASS_Init");
}
__attribute__((visibility("default"))) int BASS_Free()
{
    record("BASS_Free()");
    return 1;
}
__attribute__((visibility("default"))) uint32_t BASS_StreamCreateFile(int fromMemory,
                                                                      const void* file,
                                                                      uint64_t offset,
                                                                      uint64_t length,
                                                                      uint32_t flags)
{
    record("BASS_StreamCreateFile(%d,%s,%llu,%llu,0x%x)", fromMemory,
           static_cast<const char*>(file), static_cast<unsigned long long>(offset),
           static_cast<unsigned long long>(length), flags);
    return succeedUnless("BASS_StreamCreateFile") ? kStream : 0;
}
__attribute__((visibility("default"))) int BASS_StreamFree(uint32_t stream)
{
    record("BASS_StreamFree(%u)", stream);
    return 1;
}
__attribute__((visibility("default"))) int BASS_ChannelPlay(uint32_t channel, int restart)
{
    record("BASS_ChannelPlay(%u,%d)", channel, restart);
    return succeedUnless("BASS_ChannelPlay");
}
#ifndef LV_STAND_IN_WITHOUT_PAUSE
__attribute__((visibility("default"))) int BASS_ChannelPause(uint32_t channel)
{
    record("BASS_ChannelPause(%u)", channel);
    return 1;
}
#endif
__attribute__((visibility("default"))) int BASS_ChannelStop(uint32_t channel)
{
    record("BASS_ChannelStop(%u)", channel);
    return 1;
}
__attribute__((visibility("default"))) int BASS_ChannelSetAttribute(uint32_t channel,
                                                                    uint32_t attribute,
                                                                    float value)
{
    record("BASS_ChannelSetAttribute(%u,%u,%.3f)", channel, attribute, value);
    return 1;
}
__attribute__((visibility("default"))) int BASS_ChannelSetPosition(uint32_t channel,
                                                                   uint64_t position,
                                                                   uint32_t mode)
{
    record("BASS_ChannelSetPosition(%u,%llu,%u)", channel,
           static_cast<unsigned long long>(position), mode);
    return succeedUnless("BASS_ChannelSetPosition");
}
__attribute__((visibility("default"))) uint64_t BASS_ChannelGetPosition(uint32_t channel,
                                                                        uint32_t mode)
{
    record("BASS_ChannelGetPosition(%u,%u)", channel, mode);
    return 0;
}
__attribute__((visibility("default"))) uint64_t BASS_ChannelGetLength(uint32_t channel,
                                                                      uint32_t mode)
{
    record("BASS_ChannelGetLength(%u,%u)", channel, mode);
    return lengthBytes;
}
__attribute__((visibility("default"))) double BASS_ChannelBytes2Seconds(uint32_t channel,
                                                                       uint64_t position)
{
    record("BASS_ChannelBytes2Seconds(%u,%llu)", channel,
           static_cast<unsigned long long>(position));
    return static_cast<double>(position) / kBytesPerSecond;
}
__attribute__((visibility("default"))) uint64_t BASS_ChannelSeconds2Bytes(uint32_t channel,
                                                                         double seconds)
{
    record("BASS_ChannelSeconds2Bytes(%u,%.6f)", channel, seconds);
    return static_cast<uint64_t>(seconds * 44100.0 + 0.5) * 4;
}
__attribute__((visibility("default"))) int BASS_ErrorGetCode()
{
    return errorCode;
}

} // extern "C"
