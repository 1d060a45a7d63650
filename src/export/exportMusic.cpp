#include "export/exportMusic.h"

#include "audio/builtInMusic.h"
#include "audio/musicPlayer.h"
#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <cstdio>
#include <cstring>

bool openExportMusic(ExportMusic& music, const std::string& path, float volume,
                     float startOffset, double timelineSeconds)
{
    music = ExportMusic{};
    if (path.empty()) {
        logPrintf("[AUDIO] The show has no music; the export has no sound track.\n");
        return false;
    }
    if (!fileExists(path)) {
        logPrintf("[AUDIO] File not found: %s; the export has no sound track.\n", path.c_str());
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels <= 0 || info.samplerate <= 0) {
        logPrintf("[AUDIO] Cannot decode %s (%s); the export has no sound track.\n",
                  path.c_str(), sf_strerror(file));
        if (file) sf_close(file);
        return false;
    }
    music.file = file;
    music.info = info;
    music.volume = clampedMusicVolume(volume);
    const double position = static_cast<double>(clampedStartOffset(startOffset)) + timelineSeconds;
    const int64_t frame = trackFrameAt(position, info.samplerate);
    const bool lengthKnown = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    music.playing = !lengthKnown || frame < info.frames;
    if (music.playing && frame > 0 && sf_seek(file, frame, SEEK_SET) != frame) music.playing = false;
    logPrintf("[AUDIO] Export music: %s (vol=%.0f%%, from %.3fs of the track, %d Hz, %d channels)\n",
              path.c_str(), music.volume * 100.0, position < 0.0 ? 0.0 : position,
              info.samplerate, info.channels);
    return true;
}

void readExportMusic(ExportMusic& music, float* out, int64_t frames)
{
    const int channels = music.info.channels;
    int64_t written = 0;
    while (music.playing && written < frames) {
        const sf_count_t got = sf_readf_float(music.file, out + written * channels, frames - written);
        if (got <= 0) {
            music.playing = false;
            break;
        }
        written += got;
    }
    if (music.volume != 1.0f)
        for (int64_t i = 0; i < written * channels; ++i) out[i] *= music.volume;
    if (written < frames)
        std::memset(out + written * channels, 0,
                    static_cast<size_t>((frames - written) * channels) * sizeof(float));
}

void closeExportMusic(ExportMusic& music)
{
    if (music.file) sf_close(music.file);
    music = ExportMusic{};
}
