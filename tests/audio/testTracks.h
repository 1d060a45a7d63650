#pragma once
// Test tracks written with libsndfile, and what SDL's disk driver wrote read back.
// A ramp track's samples name their own frame, so the device output tells exactly which
// frames of the track were played, in which order and at which gain.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

enum class RampEncoding {
    // 32-bit float samples: (frame + 1) / 2^20; frames up to 2^20.
    Float,
    // 16-bit samples: frame + 1; frames below 32767.
    Pcm16,
};

inline double rampScale(RampEncoding encoding)
{
    return encoding == RampEncoding::Float ? 1048576.0 : 32768.0;
}

// Left channel positive, right channel its negative, so a swap or a shifted interleave shows.
inline float rampSample(RampEncoding encoding, int64_t frame, int channel)
{
    const float magnitude = static_cast<float>((frame + 1) / rampScale(encoding));
    return channel == 0 ? magnitude : -magnitude;
}

// The track frame a played left-channel sample names, or -1 for silence.
inline int64_t rampFrameOf(RampEncoding encoding, float sample, float gain)
{
    if (sample == 0.0f || gain == 0.0f) return -1;
    return std::llround(std::fabs(sample / gain) * rampScale(encoding)) - 1;
}

inline bool writeRampTrack(const std::string& path, int format, RampEncoding encoding,
                           int sampleRate, int channels, int64_t frames)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    bool ok = true;
    if (encoding == RampEncoding::Float) {
        std::vector<float> samples(static_cast<size_t>(frames * channels));
        for (int64_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) samples[f * channels + c] = rampSample(encoding, f, c);
        ok = sf_writef_float(file, samples.data(), frames) == frames;
    } else {
        // Written as integers: libsndfile's float-to-16-bit scaling would not read back exactly.
        std::vector<short> samples(static_cast<size_t>(frames * channels));
        for (int64_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                samples[f * channels + c] = static_cast<short>(c == 0 ? f + 1 : -(f + 1));
        ok = sf_writef_short(file, samples.data(), frames) == frames;
    }
    sf_close(file);
    return ok;
}

// Mono: silence, then a 440 Hz tone at half scale from onsetFrame to the end.
inline bool writeToneTrack(const std::string& path, int format, int sampleRate, int64_t frames,
                           int64_t onsetFrame)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<float> samples(static_cast<size_t>(frames), 0.0f);
    for (int64_t f = onsetFrame; f < frames; ++f)
        samples[f] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * f / sampleRate));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// The raw native-endian float samples SDL's disk driver wrote.
inline std::vector<float> readDeviceOutput(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + samples.size() * sizeof(float),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

// A stretch of output that played consecutive track frames.
struct PlayedRun {
    int64_t firstFrame = 0;
    int64_t length = 0;
    bool operator==(const PlayedRun&) const = default;
};

struct PlayedOutput {
    std::vector<PlayedRun> runs;
    // Output frame at which the first run starts; -1 when everything was silent.
    int64_t firstSoundingOutputFrame = -1;
    // Frames whose channels do not belong to one track frame (mixed-up channels or garbage).
    int64_t inconsistentFrames = 0;
};

// Splits stereo ramp output into runs; silent frames end a run, and so does any jump.
inline PlayedOutput playedRuns(const std::vector<float>& samples, RampEncoding encoding,
                               float gain)
{
    PlayedOutput played;
    const int64_t frames = static_cast<int64_t>(samples.size() / 2);
    int64_t previous = -2;
    for (int64_t i = 0; i < frames; ++i) {
        const float left = samples[2 * i];
        const float right = samples[2 * i + 1];
        const int64_t frame = rampFrameOf(encoding, left, gain);
        if (frame < 0) {
            if (right != 0.0f) ++played.inconsistentFrames;
            previous = -2;
            continue;
        }
        if (right != -left) ++played.inconsistentFrames;
        if (played.firstSoundingOutputFrame < 0) played.firstSoundingOutputFrame = i;
        if (frame == previous + 1 && !played.runs.empty()) {
            ++played.runs.back().length;
        } else {
            played.runs.push_back({frame, 1});
        }
        previous = frame;
    }
    return played;
}
