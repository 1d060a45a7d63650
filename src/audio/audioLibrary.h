#pragma once
// The runtime-loaded audio library ("libbass.so"): finding it, loading it and the 14
// functions the music player calls. The player never links against it, so a show without
// the library still starts.

#include <cstdint>
#include <string>

// Handles are 32-bit, byte positions 64-bit, seconds double, truth values int.
using BassBool = int;
using BassDword = uint32_t;
using BassQword = uint64_t;
using BassHandle = uint32_t;

using BassInitFn = BassBool (*)(int device, BassDword frequency, BassDword flags, void* window,
                                const void* classId);
using BassFreeFn = BassBool (*)();
using BassStreamCreateFileFn = BassHandle (*)(BassBool fromMemory, const void* file,
                                              BassQword offset, BassQword length,
                                              BassDword flags);
using BassStreamFreeFn = BassBool (*)(BassHandle stream);
using BassChannelPlayFn = BassBool (*)(BassDword channel, BassBool restart);
using BassChannelPauseFn = BassBool (*)(BassDword channel);
using BassChannelStopFn = BassBool (*)(BassDword channel);
using BassChannelSetAttributeFn = BassBool (*)(BassDword channel, BassDword attribute,
                                               float value);
using BassChannelSetPositionFn = BassBool (*)(BassDword channel, BassQword position,
                                              BassDword mode);
using BassChannelGetPositionFn = BassQword (*)(BassDword channel, BassDword mode);
using BassChannelGetLengthFn = BassQword (*)(BassDword channel, BassDword mode);
using BassChannelBytes2SecondsFn = double (*)(BassDword channel, BassQword position);
using BassChannelSeconds2BytesFn = BassQword (*)(BassDword channel, double seconds);
using BassErrorGetCodeFn = int (*)();

inline constexpr BassDword kBassStreamPrescan = 0x20000;
inline constexpr BassDword kBassAttribVolume = 2;
inline constexpr BassDword kBassPosByte = 0;
inline constexpr const char* kAudioLibraryName = "libbass.so";

// The loaded library and its functions; module is null when nothing is loaded.
struct BassApi {
    void* module = nullptr;
    BassInitFn init = nullptr;
    BassFreeFn free = nullptr;
    BassStreamCreateFileFn streamCreateFile = nullptr;
    BassStreamFreeFn streamFree = nullptr;
    BassChannelPlayFn channelPlay = nullptr;
    // Required but never called.
    BassChannelPauseFn channelPause = nullptr;
    BassChannelStopFn channelStop = nullptr;
    BassChannelSetAttributeFn channelSetAttribute = nullptr;
    BassChannelSetPositionFn channelSetPosition = nullptr;
    // Required but never called.
    BassChannelGetPositionFn channelGetPosition = nullptr;
    BassChannelGetLengthFn channelGetLength = nullptr;
    BassChannelBytes2SecondsFn channelBytes2Seconds = nullptr;
    BassChannelSeconds2BytesFn channelSeconds2Bytes = nullptr;
    BassErrorGetCodeFn errorGetCode = nullptr;
};

// Next to the program, then one to four directories above it, then the plain name (left to
// the dynamic loader's own search). Always returns a path.
std::string locateAudioLibrary();
// The same search from a given program directory.
std::string locateAudioLibraryFrom(const std::string& programDirectory);

enum class AudioLibraryLoad {
    Loaded,
    // Nothing loadable at the path: the caller may play the music another way.
    NotFound,
    // The library loaded but lacks one of the 14 functions; it has been unloaded again.
    MissingExports,
};

// Loads locateAudioLibrary()'s path and fetches the 14 functions. Anything but Loaded prints
// one log line and leaves api empty.
AudioLibraryLoad loadAudioLibrary(BassApi& api);
AudioLibraryLoad loadAudioLibraryFrom(const std::string& path, BassApi& api);
// Unloads the module and empties api.
void unloadAudioLibrary(BassApi& api);
