#include "audio/musicAnalysis.h"

#include "shaders/fileAccess.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <unistd.h>

namespace {

// Frames further than this from zero are treated as not a time at all (silence), which also
// keeps every frame sum below in range.
constexpr double kFarthestFrame = 1.0e15;

int64_t floorDiv(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

const MusicSpectrumWindow* findCached(const MusicAnalysis& analysis, int64_t endFrame)
{
    for (const MusicSpectrumWindow& entry : analysis.cache) {
        if (entry.endFrame == endFrame) return &entry;
    }
    return nullptr;
}

// Mono (the channels' mean) times the volume for frames [first, last); frames outside the
// track are silence. A failed seek or short read leaves the rest silent too.
void readSpan(MusicAnalysis& analysis, int64_t first, int64_t last)
{
    analysis.span.assign(static_cast<size_t>(last - first), 0.0f);
    const int64_t readFirst = std::max<int64_t>(first, 0);
    const int64_t readLast =
        analysis.totalFrames >= 0 ? std::min(last, analysis.totalFrames) : last;
    if (readFirst >= readLast) return;
    if (sf_seek(analysis.file, readFirst, SEEK_SET) != readFirst) return;

    const int channels = analysis.channels;
    const float scale = analysis.volume / static_cast<float>(channels);
    constexpr int64_t kChunkFrames = 4096;
    analysis.interleaved.resize(static_cast<size_t>(kChunkFrames * channels));
    int64_t at = readFirst;
    while (at < readLast) {
        const int64_t wanted = std::min(kChunkFrames, readLast - at);
        const sf_count_t got = sf_readf_float(analysis.file, analysis.interleaved.data(), wanted);
        if (got <= 0) break;
        float* out = analysis.span.data() + (at - first);
        const float* in = analysis.interleaved.data();
        for (sf_count_t frame = 0; frame < got; ++frame) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += in[frame * channels + c];
            out[frame] = sum * scale;
        }
        at += got;
    }
}

// The window ending at endFrame, whose samples start at span index spanIndex.
void computeSpectrum(MusicAnalysis& analysis, size_t spanIndex, MusicSpectrumWindow& entry)
{
    const float* samples = analysis.span.data() + spanIndex;
    for (int n = 0; n < kMusicFftSize; ++n) analysis.fftInput[n] = samples[n] * analysis.window[n];
    fftwf_execute(analysis.plan);
    // The analyser scales the transform by 1 / size, so a full-scale sine peaks near -16 dB.
    constexpr float kScale = 1.0f / static_cast<float>(kMusicFftSize);
    for (int k = 0; k < kMusicTextureWidth; ++k) {
        const float re = analysis.fftOutput[k][0];
        const float im = analysis.fftOutput[k][1];
        entry.magnitudes[static_cast<size_t>(k)] = std::sqrt(re * re + im * im) * kScale;
    }
    ++analysis.spectraComputed;
}

} // namespace

uint8_t spectrumByte(float magnitude)
{
    if (!(magnitude > 0.0f)) return 0;
    const double decibels = 20.0 * std::log10(static_cast<double>(magnitude));
    const double scaled = std::floor(255.0 / (kMusicMaxDecibels - kMusicMinDecibels) *
                                     (decibels - kMusicMinDecibels));
    return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

uint8_t waveformByte(float sample)
{
    if (std::isnan(sample)) return 128;
    const double scaled = std::floor(128.0 * (1.0 + static_cast<double>(sample)));
    return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

MusicAnalysis* openMusicAnalysis(const std::string& path, float volume, float startOffset,
                                 std::string& problem)
{
    // Opened and vetted like the player's own decoder: libsndfile's open would wait forever
    // on a FIFO.
    problem.clear();
    const int descriptor = openFileForReading(path, UINT64_MAX, problem);
    if (descriptor < 0) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (file == nullptr || info.channels <= 0 || info.channels > 1024 || info.samplerate <= 0) {
        problem = file == nullptr ? sf_strerror(nullptr) : "no channels or no sample rate";
        if (file != nullptr) sf_close(file);
        ::close(descriptor);
        return nullptr;
    }

    MusicAnalysis* analysis = new MusicAnalysis;
    analysis->file = file;
    analysis->descriptor = descriptor;
    analysis->sampleRate = info.samplerate;
    analysis->channels = info.channels;
    const bool lengthKnown = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    analysis->totalFrames = lengthKnown ? static_cast<int64_t>(info.frames) : -1;
    // Written so that values that are not numbers end up at 0, as the music player does.
    analysis->volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    analysis->startOffset = startOffset > 0.0f ? startOffset : 0.0f;
    analysis->historyStep =
        std::max<int64_t>(1, std::llround(static_cast<double>(info.samplerate) / kMusicHistoryRate));

    analysis->window.resize(kMusicFftSize);
    for (int n = 0; n < kMusicFftSize; ++n) {
        const double phase = 2.0 * std::numbers::pi * n / kMusicFftSize;
        analysis->window[static_cast<size_t>(n)] =
            static_cast<float>(0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase));
    }
    analysis->cache.resize(kMusicHistoryWindows + 8);
    analysis->fftInput = fftwf_alloc_real(kMusicFftSize);
    analysis->fftOutput = fftwf_alloc_complex(kMusicFftSize / 2 + 1);
    // Estimated, not measured: planning stays instant and gives the same plan every run.
    analysis->plan = fftwf_plan_dft_r2c_1d(kMusicFftSize, analysis->fftInput, analysis->fftOutput,
                                           FFTW_ESTIMATE);
    return analysis;
}

void closeMusicAnalysis(MusicAnalysis* analysis)
{
    if (analysis == nullptr) return;
    fftwf_destroy_plan(analysis->plan);
    fftwf_free(analysis->fftInput);
    fftwf_free(analysis->fftOutput);
    sf_close(analysis->file);
    ::close(analysis->descriptor);
    delete analysis;
}

double musicPositionFor(const MusicAnalysis& analysis, double showSeconds)
{
    return static_cast<double>(analysis.startOffset) + showSeconds;
}

void analyzeMusicAt(MusicAnalysis& analysis, double showSeconds, MusicTextureBytes& out)
{
    const double frame = std::floor(musicPositionFor(analysis, showSeconds) * analysis.sampleRate);
    if (!(std::fabs(frame) < kFarthestFrame)) {
        std::fill(out.begin(), out.begin() + kMusicTextureWidth, uint8_t{0});
        std::fill(out.begin() + kMusicTextureWidth, out.end(), uint8_t{128});
        return;
    }
    const int64_t endFrame = static_cast<int64_t>(frame);

    // Window 0 ends now; the others end on the grid points before now, newest first.
    std::array<int64_t, kMusicHistoryWindows> ends{};
    ends[0] = endFrame;
    const int64_t step = analysis.historyStep;
    const int64_t newestGrid = floorDiv(endFrame - 1, step);
    for (int i = 1; i < kMusicHistoryWindows; ++i) ends[static_cast<size_t>(i)] = (newestGrid - (i - 1)) * step;

    std::array<float, kMusicHistoryWindows> weights{};
    const float tail = std::pow(kMusicSmoothing, static_cast<float>(kMusicHistoryWindows));
    float weight = (1.0f - kMusicSmoothing) / (1.0f - tail);
    for (float& w : weights) {
        w = weight;
        weight *= kMusicSmoothing;
    }

    // New windows are computed into scratch and stored only after the sum, so storing cannot
    // evict a window still needed; the sum runs in window order whichever windows were cached,
    // so a seek's first frame gives the very bytes of a continuous run.
    std::array<const MusicSpectrumWindow*, kMusicHistoryWindows> sources{};
    int64_t spanFirst = endFrame - kMusicFftSize;
    for (size_t i = 0; i < ends.size(); ++i) {
        sources[i] = findCached(analysis, ends[i]);
        if (sources[i] == nullptr) spanFirst = std::min(spanFirst, ends[i] - kMusicFftSize);
    }
    // One read covers every new window and the waveform (the end of window 0).
    readSpan(analysis, spanFirst, endFrame);
    std::vector<MusicSpectrumWindow>& scratch = analysis.scratch;
    scratch.resize(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        if (sources[i] != nullptr) continue;
        scratch[i].endFrame = ends[i];
        // A window wholly before or after the track is silence, whose transform is zero: the
        // first frame after a loop back to the track's start needs almost no transform.
        const bool silent = ends[i] <= 0 || (analysis.totalFrames >= 0 &&
                                             ends[i] - kMusicFftSize >= analysis.totalFrames);
        if (silent)
            scratch[i].magnitudes.fill(0.0f);
        else
            computeSpectrum(analysis, static_cast<size_t>(ends[i] - kMusicFftSize - spanFirst),
                            scratch[i]);
        sources[i] = &scratch[i];
    }
    std::array<double, kMusicTextureWidth> smoothed{};
    for (size_t i = 0; i < ends.size(); ++i) {
        for (size_t k = 0; k < smoothed.size(); ++k)
            smoothed[k] += static_cast<double>(weights[i]) * sources[i]->magnitudes[k];
    }
    // Only grid windows come back in later frames; the current one is kept when it lies on
    // the grid, else it would push out history still to be used.
    // Each takes the place of the window farthest outside this frame's history; windows
    // inside it are the ones the next frames need, whichever order they were stored in.
    const int64_t oldest = ends.back();
    const auto outside = [oldest, endFrame](const MusicSpectrumWindow& entry) {
        if (entry.endFrame == INT64_MIN) return INT64_MAX;
        if (entry.endFrame < oldest) return oldest - entry.endFrame;
        if (entry.endFrame > endFrame) return entry.endFrame - endFrame;
        return int64_t{-1};
    };
    for (size_t i = 0; i < ends.size(); ++i) {
        if (sources[i] != &scratch[i] || ends[i] % step != 0) continue;
        auto slot = std::max_element(analysis.cache.begin(), analysis.cache.end(),
                                     [&](const MusicSpectrumWindow& a, const MusicSpectrumWindow& b) {
                                         return outside(a) < outside(b);
                                     });
        *slot = scratch[i];
    }

    for (size_t k = 0; k < smoothed.size(); ++k) out[k] = spectrumByte(static_cast<float>(smoothed[k]));
    const float* recent = analysis.span.data() + (analysis.span.size() - kMusicTextureWidth);
    for (size_t k = 0; k < kMusicTextureWidth; ++k) out[kMusicTextureWidth + k] = waveformByte(recent[k]);
}
