#include "audio/audioLibrary.h"
#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string programDirectory()
{
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return ".";
    const size_t at = program.find_last_of("/\\");
    if (at == std::string::npos) return ".";
    // A program in the root directory: its directory is the root, not the current one.
    if (at == 0) return "/";
    return program.substr(0, at);
}

std::string directoryAbove(const std::string& directory)
{
    const size_t at = directory.find_last_of("/\\");
    if (at == std::string::npos) return ".";
    // Above a top-level directory (and above the root itself) lies the root.
    if (at == 0) return "/";
    return directory.substr(0, at);
}

template <typename Fn>
bool fetch(void* module, const char* name, Fn& slot)
{
    void* address = dlsym(module, name);
    if (address == nullptr) return false;
    slot = reinterpret_cast<Fn>(address);
    return true;
}

} // namespace

std::string locateAudioLibraryFrom(const std::string& programDir)
{
    std::string directory = programDir.empty() ? std::string(".") : programDir;
    for (int levelsUp = 0; levelsUp <= 4; ++levelsUp) {
        const std::string candidate = joinPath(directory, kAudioLibraryName);
        if (candidate == kAudioLibraryName || fileExists(candidate)) return candidate;
        directory = directoryAbove(directory);
    }
    return kAudioLibraryName;
}

std::string locateAudioLibrary()
{
    return locateAudioLibraryFrom(programDirectory());
}

AudioLibraryLoad loadAudioLibraryFrom(const std::string& path, BassApi& api)
{
    api = BassApi{};
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        logPrintf("[AUDIO] BASS DLL not found: %s\n", path.c_str());
        return AudioLibraryLoad::NotFound;
    }
    BassApi loaded;
    loaded.module = module;
    const bool complete = fetch(module, "BASS_Init", loaded.init) &&
                          fetch(module, "BASS_Free", loaded.free) &&
                          fetch(module, "BASS_StreamCreateFile", loaded.streamCreateFile) &&
                          fetch(module, "BASS_StreamFree", loaded.streamFree) &&
                          fetch(module, "BASS_ChannelPlay", loaded.channelPlay) &&
                          fetch(module, "BASS_ChannelPause", loaded.channelPause) &&
                          fetch(module, "BASS_ChannelStop", loaded.channelStop) &&
                          fetch(module, "BASS_ChannelSetAttribute", loaded.channelSetAttribute) &&
                          fetch(module, "BASS_ChannelSetPosition", loaded.channelSetPosition) &&
                          fetch(module, "BASS_ChannelGetPosition", loaded.channelGetPosition) &&
                          fetch(module, "BASS_ChannelGetLength", loaded.channelGetLength) &&
                          fetch(module, "BASS_ChannelBytes2Seconds", loaded.channelBytes2Seconds) &&
                          fetch(module, "BASS_ChannelSeconds2Bytes", loaded.channelSeconds2Bytes) &&
                          fetch(module, "BASS_ErrorGetCode", loaded.errorGetCode);
    if (!complete) {
        logPrintf("[AUDIO] BASS DLL missing required exports.\n");
        dlclose(module);
        return AudioLibraryLoad::MissingExports;
    }
    api = loaded;
    return AudioLibraryLoad::Loaded;
}

AudioLibraryLoad loadAudioLibrary(BassApi& api)
{
    return loadAudioLibraryFrom(locateAudioLibrary(), api);
}

void unloadAudioLibrary(BassApi& api)
{
    if (api.module != nullptr) dlclose(api.module);
    api = BassApi{};
}
