#pragma once
// The test's own handle on the stand-in audio library: it keeps the library loaded while the
// player loads and unloads it, so the record of calls outlives the player's use.

#include <dlfcn.h>

#include <cstdint>
#include <string>

struct StandInLibrary {
    void* handle = nullptr;
    void (*reset)() = nullptr;
    void (*failCall)(const char* name, int errorCode) = nullptr;
    void (*setLengthBytes)(uint64_t bytes) = nullptr;
    const char* (*callLog)() = nullptr;

    std::string calls() const { return callLog(); }
};

inline bool openStandInLibrary(const std::string& path, StandInLibrary& standIn)
{
    standIn.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (standIn.handle == nullptr) return false;
    standIn.reset = reinterpret_cast<void (*)()>(dlsym(standIn.handle, "standInReset"));
    standIn.failCall =
        reinterpret_cast<void (*)(const char*, int)>(dlsym(standIn.handle, "standInFailCall"));
    standIn.setLengthBytes =
        reinterpret_cast<void (*)(uint64_t)>(dlsym(standIn.handle, "standInSetLengthBytes"));
    standIn.callLog = reinterpret_cast<const char* (*)()>(dlsym(standIn.handle, "standInCallLog"));
    if (!standIn.reset || !standIn.failCall || !standIn.setLengthBytes || !standIn.callLog)
        return false;
    standIn.reset();
    return true;
}

inline void closeStandInLibrary(StandInLibrary& standIn)
{
    if (standIn.handle != nullptr) dlclose(standIn.handle);
    standIn = StandInLibrary{};
}
