#include "export/videoFile.h"

#include "config/logOutput.h"
#include "export/colourConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Deep enough that drawing runs ahead while a slow frame encodes, small enough that memory
// stays a few frames (3.7 MB each at 1280x720).
constexpr size_t kQueuedFrames = 4;
// GL's own layout of the software renderer's surface: reading it needs no conversion.
constexpr AVPixelFormat kFramePixels = AV_PIX_FMT_BGRA;
constexpr int kConvertThreads = 4;
// Track frames decoded per step; the resampler turns them into the encoder's rate.
constexpr int kMusicChunkFrames = 1024;

std::string ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

struct VideoFile {
    VideoFileSettings settings;
    std::string partialPath;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;

    // Sound: null codec context when the file has no sound track.
    ExportMusic* music = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* sound = nullptr;
    std::vector<float> musicChunk;
    uint8_t** convertedChunk = nullptr;
    int convertedCapacity = 0;
    int audioFrameSize = 0;
    bool smallLastFrame = false;
    // Samples at the encoder's rate handed to it so far, and all the file will hold.
    int64_t audioSamplesSent = 0;
    int64_t audioSamplesTotal = 0;

    // The queue: buffers filled by the caller in turn, taken by the worker in the same order.
    std::vector<std::vector<unsigned char>> buffers;
    std::mutex mutex;
    std::condition_variable changed;
    int64_t submitted = 0;
    int64_t encoded = 0;
    bool stopping = false;
    bool abandoning = false;
    bool failed = false;
    std::string error;
    std::thread worker;
};

namespace {

void freeVideoFile(VideoFile* file)
{
    if (file->format) {
        if (file->format->pb) avio_closep(&file->format->pb);
        avformat_free_context(file->format);
    }
    avcodec_free_context(&file->video);
    avcodec_free_context(&file->audio);
    sws_freeContext(file->scaler);
    swr_free(&file->resampler);
    av_frame_free(&file->picture);
    av_frame_free(&file->sound);
    av_packet_free(&file->packet);
    if (file->fifo) av_audio_fifo_free(file->fifo);
    if (file->convertedChunk) {
        av_freep(&file->convertedChunk[0]);
        av_freep(&file->convertedChunk);
    }
    delete file;
}

void removePartial(const VideoFile& file)
{
    std::error_code ignored;
    std::filesystem::remove(file.partialPath, ignored);
}

// Sends one frame (null: end of stream) and writes every packet the encoder has ready.
bool encodeAndWrite(VideoFile& file, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
                    std::string& error)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        error = "encoding failed (" + ffmpegError(result) + ")";
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, file.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) {
            error = "encoding failed (" + ffmpegError(result) + ")";
            return false;
        }
        av_packet_rescale_ts(file.packet, codec->time_base, stream->time_base);
        file.packet->stream_index = stream->index;
        result = av_interleaved_write_frame(file.format, file.packet);
        if (result < 0 || file.format->pb->error < 0) {
            const int code = result < 0 ? result : file.format->pb->error;
            error = "cannot write " + file.settings.path + " (" + ffmpegError(code) + ")";
            return false;
        }
    }
    return true;
}

bool encodePicture(VideoFile& file, const unsigned char* bgraBottomUp, int64_t index,
                   std::string& error)
{
    if (av_frame_make_writable(file.picture) < 0) {
        error = "out of memory for a picture";
        return false;
    }
    AVFrame* picture = file.picture;
    if (picture->format == AV_PIX_FMT_YUV420P) {
        bgraToI420Bt709(bgraBottomUp, file.settings.width, file.settings.height, picture->data[0],
                        picture->linesize[0], picture->data[1], picture->linesize[1],
                        picture->data[2], picture->linesize[2]);
    } else {
        const int stride = file.settings.width * 4;
        // GL's rows run bottom to top; a negative stride hands them over top row first.
        const uint8_t* source[1] = {bgraBottomUp + static_cast<size_t>(file.settings.height - 1) * stride};
        const int sourceStride[1] = {-stride};
        sws_scale(file.scaler, source, sourceStride, 0, file.settings.height, picture->data,
                  picture->linesize);
    }
    file.picture->pts = index;
    return encodeAndWrite(file, file.video, file.videoStream, file.picture, error);
}

// Decodes and resamples music until the queue of converted samples holds `wanted`.
bool fillSoundQueue(VideoFile& file, int wanted, std::string& error)
{
    while (av_audio_fifo_size(file.fifo) < wanted) {
        readExportMusic(*file.music, file.musicChunk.data(), kMusicChunkFrames);
        const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(file.musicChunk.data())};
        const int converted = swr_convert(file.resampler, file.convertedChunk,
                                          file.convertedCapacity, input, kMusicChunkFrames);
        if (converted < 0) {
            error = "resampling the music failed (" + ffmpegError(converted) + ")";
            return false;
        }
        if (av_audio_fifo_write(file.fifo, reinterpret_cast<void**>(file.convertedChunk),
                                converted) < converted) {
            error = "out of memory for the sound";
            return false;
        }
    }
    return true;
}

// Encodes whole encoder frames of sound up to `untilSample` (all the rest at the end).
bool encodeSoundUntil(VideoFile& file, int64_t untilSample, bool last, std::string& error)
{
    if (!file.audio) return true;
    untilSample = std::min(untilSample, file.audioSamplesTotal);
    for (;;) {
        const int64_t left = untilSample - file.audioSamplesSent;
        int count = file.audioFrameSize;
        if (left < count) {
            if (!last || left <= 0) return true;
            // The track's last frame: shorter where the encoder allows it, else padded.
            count = file.smallLastFrame ? static_cast<int>(left) : file.audioFrameSize;
        }
        if (!fillSoundQueue(file, count, error)) return false;
        if (av_frame_make_writable(file.sound) < 0) {
            error = "out of memory for the sound";
            return false;
        }
        file.sound->nb_samples = count;
        av_audio_fifo_read(file.fifo, reinterpret_cast<void**>(file.sound->data), count);
        if (left < count) {
            // Silence after the end of the video.
            const int keep = static_cast<int>(std::max<int64_t>(0, left));
            av_samples_set_silence(file.sound->data, keep, count - keep,
                                   file.audio->ch_layout.nb_channels, file.audio->sample_fmt);
        }
        file.sound->pts = file.audioSamplesSent;
        file.audioSamplesSent += count;
        if (!encodeAndWrite(file, file.audio, file.audioStream, file.sound, error)) return false;
        if (left <= count) return true;
    }
}

int64_t soundSamplesFor(const VideoFile& file, int64_t videoFrames)
{
    return std::llround(static_cast<double>(videoFrames) * file.audio->sample_rate /
                        file.settings.fps);
}

void workerLoop(VideoFile* file)
{
    for (;;) {
        const unsigned char* buffer = nullptr;
        int64_t index = 0;
        {
            std::unique_lock<std::mutex> lock(file->mutex);
            file->changed.wait(lock, [&] {
                return file->abandoning || file->stopping || file->encoded < file->submitted;
            });
            if (file->abandoning || file->failed) return;
            if (file->encoded == file->submitted) return;
            index = file->encoded;
            buffer = file->buffers[static_cast<size_t>(index) % file->buffers.size()].data();
        }
        std::string error;
        bool ok = encodePicture(*file, buffer, index, error);
        if (ok && file->audio)
            ok = encodeSoundUntil(*file, soundSamplesFor(*file, index + 1), false, error);
        {
            std::lock_guard<std::mutex> lock(file->mutex);
            file->encoded += 1;
            if (!ok) {
                file->failed = true;
                file->error = error;
            }
        }
        file->changed.notify_all();
        if (!ok) return;
    }
}

// The encoder's own sample format when it takes floats, else the widest integer one.
AVSampleFormat chooseSampleFormat(const AVCodec* codec)
{
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_FLTP;
    for (AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32,
                                  AV_SAMPLE_FMT_S32P}) {
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted) return wanted;
    }
    return codec->sample_fmts[0];
}

int chooseSampleRate(const AVCodec* codec, int trackRate)
{
    if (!codec->supported_samplerates) return trackRate;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == trackRate) return trackRate;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == 48000) return 48000;
    return codec->supported_samplerates[0];
}

// Adds the sound track; false with a reason (the export then fails: a show whose music was
// readable must not lose it silently).
bool openSound(VideoFile& file, std::string& error)
{
    const ExportMusic& music = *file.music;
    const AVCodec* codec = avcodec_find_encoder_by_name(file.settings.format.audioCodec.c_str());
    if (!codec) {
        error = "this FFmpeg has no " + file.settings.format.audioCodec + " audio encoder";
        return false;
    }
    file.audio = avcodec_alloc_context3(codec);
    AVCodecContext* audio = file.audio;
    audio->sample_fmt = chooseSampleFormat(codec);
    audio->sample_rate = chooseSampleRate(codec, music.info.samplerate);
    av_channel_layout_default(&audio->ch_layout, music.info.channels == 1 ? 1 : 2);
    audio->time_base = AVRational{1, audio->sample_rate};
    if (codec->id != AV_CODEC_ID_FLAC) audio->bit_rate = music.info.channels == 1 ? 128000 : 192000;
    if (file.format->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(audio, codec, nullptr);
    if (result < 0) {
        error = "cannot open the " + file.settings.format.audioCodec + " encoder (" +
                ffmpegError(result) + ")";
        return false;
    }
    file.audioStream = avformat_new_stream(file.format, nullptr);
    file.audioStream->time_base = audio->time_base;
    avcodec_parameters_from_context(file.audioStream->codecpar, audio);

    const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    file.audioFrameSize = audio->frame_size > 0 && !variable ? audio->frame_size : 1024;
    file.smallLastFrame = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    file.audioSamplesTotal = soundSamplesFor(file, file.settings.frameCount);

    AVChannelLayout trackLayout{};
    av_channel_layout_default(&trackLayout, music.info.channels);
    result = swr_alloc_set_opts2(&file.resampler, &audio->ch_layout, audio->sample_fmt,
                                 audio->sample_rate, &trackLayout, AV_SAMPLE_FMT_FLT,
                                 music.info.samplerate, 0, nullptr);
    av_channel_layout_uninit(&trackLayout);
    if (result < 0 || swr_init(file.resampler) < 0) {
        error = "cannot convert " + std::to_string(music.info.channels) + " channels at " +
                std::to_string(music.info.samplerate) + " Hz for the encoder";
        return false;
    }
    file.musicChunk.assign(static_cast<size_t>(kMusicChunkFrames) * music.info.channels, 0.0f);
    file.convertedCapacity = static_cast<int>(
        av_rescale_rnd(kMusicChunkFrames, audio->sample_rate, music.info.samplerate, AV_ROUND_UP) + 256);
    if (av_samples_alloc_array_and_samples(&file.convertedChunk, nullptr,
                                           audio->ch_layout.nb_channels, file.convertedCapacity,
                                           audio->sample_fmt, 0) < 0) {
        error = "out of memory for the sound";
        return false;
    }
    file.fifo = av_audio_fifo_alloc(audio->sample_fmt, audio->ch_layout.nb_channels,
                                    file.convertedCapacity + 2 * file.audioFrameSize);
    file.sound = av_frame_alloc();
    file.sound->format = audio->sample_fmt;
    file.sound->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&file.sound->ch_layout, &audio->ch_layout);
    file.sound->nb_samples = file.audioFrameSize;
    if (!file.fifo || av_frame_get_buffer(file.sound, 0) < 0) {
        error = "out of memory for the sound";
        return false;
    }
    return true;
}

bool isYuv420(AVPixelFormat format)
{
    return format == AV_PIX_FMT_YUV420P;
}

bool openPicture(VideoFile& file, std::string& error)
{
    const VideoFileSettings& settings = file.settings;
    const std::string& name = settings.format.videoCodec;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
        error = "unknown video encoder \"" + name + "\" (FFmpeg names such as libx264, libvpx-vp9)";
        return false;
    }
    if (codec->type != AVMEDIA_TYPE_VIDEO) {
        error = "\"" + name + "\" is not a video encoder";
        return false;
    }
    if (avformat_query_codec(file.format->oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
        error = "a " + std::filesystem::path(settings.path).extension().string() +
                " file cannot hold " + name + " video";
        return false;
    }
    AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
    if (codec->pix_fmts) {
        bool has420 = false;
        for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            has420 = has420 || *f == AV_PIX_FMT_YUV420P;
        if (!has420) pixels = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_RGBA, 0, nullptr);
    }
    if (isYuv420(pixels) && (settings.width % 2 != 0 || settings.height % 2 != 0)) {
        error = std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                " cannot be coded as 4:2:0 video; give --size an even width and height";
        return false;
    }
    file.video = avcodec_alloc_context3(codec);
    AVCodecContext* video = file.video;
    video->width = settings.width;
    video->height = settings.height;
    video->pix_fmt = pixels;
    const AVRational rate = av_d2q(settings.fps, 1000000);
    video->framerate = rate;
    video->time_base = av_inv_q(rate);
    // A key frame every two seconds: players seek quickly, and every part of a show rendered
    // in pieces starts on one anyway.
    video->gop_size = std::max(1, static_cast<int>(std::lround(settings.fps * 2.0)));
    video->thread_count = 8;
    if (isYuv420(pixels)) {
        // The matrix the conversion below uses, stated in the file so players decode alike.
        video->colorspace = AVCOL_SPC_BT709;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
    }
    if (file.format->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int quality = settings.quality;
    if (codec->id == AV_CODEC_ID_H264 && std::string(codec->name) == "libx264") {
        // The fastest preset: on a software renderer encoding shares the cores with drawing,
        // and the quality is held by the CRF (files are larger than with slower presets).
        av_opt_set(video->priv_data, "preset", "ultrafast", 0);
        if (quality < 0) quality = 18;
        quality = std::min(quality, 51);
    } else if (codec->id == AV_CODEC_ID_VP9) {
        av_opt_set(video->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(video->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(video->priv_data, "row-mt", 1, 0);
        video->bit_rate = 0;
        if (quality < 0) quality = 32;
    }
    if (quality >= 0 && av_opt_set_int(video->priv_data, "crf", quality, 0) < 0)
        logPrintf("[EXPORT] %s has no constant-quality setting; --quality is left out.\n",
                  name.c_str());
    int result = avcodec_open2(video, codec, nullptr);
    if (result < 0) {
        error = "cannot open the " + name + " encoder (" + ffmpegError(result) + ")";
        return false;
    }
    file.videoStream = avformat_new_stream(file.format, nullptr);
    file.videoStream->time_base = video->time_base;
    file.videoStream->avg_frame_rate = rate;
    avcodec_parameters_from_context(file.videoStream->codecpar, video);

    // Other pixel formats go through swscale, slices of the picture on several threads.
    file.scaler = isYuv420(pixels) ? nullptr : sws_alloc_context();
    if (file.scaler) {
        av_opt_set_int(file.scaler, "srcw", settings.width, 0);
        av_opt_set_int(file.scaler, "srch", settings.height, 0);
        av_opt_set_int(file.scaler, "src_format", kFramePixels, 0);
        av_opt_set_int(file.scaler, "dstw", settings.width, 0);
        av_opt_set_int(file.scaler, "dsth", settings.height, 0);
        av_opt_set_int(file.scaler, "dst_format", pixels, 0);
        av_opt_set_int(file.scaler, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(file.scaler, "threads", kConvertThreads, 0);
        if (sws_init_context(file.scaler, nullptr, nullptr) < 0) {
            sws_freeContext(file.scaler);
            file.scaler = nullptr;
        }
    }
    if (!file.scaler && !isYuv420(pixels)) {
        error = "cannot convert the frames for " + name;
        return false;
    }
    file.picture = av_frame_alloc();
    file.picture->format = pixels;
    file.picture->width = settings.width;
    file.picture->height = settings.height;
    if (av_frame_get_buffer(file.picture, 0) < 0) {
        error = "out of memory for a picture";
        return false;
    }
    return true;
}

} // namespace

VideoFile* openVideoFile(const VideoFileSettings& settings, ExportMusic* music, std::string& error)
{
    av_log_set_level(AV_LOG_ERROR);
    auto* file = new VideoFile;
    file->settings = settings;
    file->partialPath = partialPathFor(settings.path, static_cast<long>(::getpid()));
    file->music = music && music->file ? music : nullptr;
    const std::filesystem::path parent = std::filesystem::path(settings.path).parent_path();
    std::error_code status;
    int result = avformat_alloc_output_context2(&file->format, nullptr,
                                                settings.format.muxer.c_str(),
                                                file->partialPath.c_str());
    bool ok = result >= 0 && file->format;
    if (!ok) error = "this FFmpeg cannot write " + settings.format.muxer + " files";
    if (ok && !parent.empty() && !std::filesystem::is_directory(parent, status)) {
        error = "the folder " + parent.string() + " does not exist";
        ok = false;
    }
    ok = ok && openPicture(*file, error);
    ok = ok && (!file->music || openSound(*file, error));
    file->packet = ok ? av_packet_alloc() : nullptr;
    if (ok) {
        result = avio_open(&file->format->pb, file->partialPath.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            error = "cannot write in " + (parent.empty() ? std::string(".") : parent.string()) +
                    " (" + ffmpegError(result) + ")";
            ok = false;
        }
    }
    if (ok) {
        result = avformat_write_header(file->format, nullptr);
        if (result < 0) {
            error = "cannot start " + settings.path + " (" + ffmpegError(result) + ")";
            ok = false;
        }
    }
    if (!ok) {
        const bool created = file->format && file->format->pb;
        freeVideoFile(file);
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(partialPathFor(settings.path, static_cast<long>(::getpid())), ignored);
        }
        return nullptr;
    }
    try {
        file->buffers.resize(kQueuedFrames);
        for (auto& buffer : file->buffers)
            buffer.assign(static_cast<size_t>(settings.width) * settings.height * 4, 0);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for " + std::to_string(settings.width) + "x" +
                std::to_string(settings.height) + " frames";
        freeVideoFile(file);
        std::error_code ignored;
        std::filesystem::remove(partialPathFor(settings.path, static_cast<long>(::getpid())), ignored);
        return nullptr;
    }
    file->worker = std::thread(workerLoop, file);
    return file;
}

unsigned char* nextFrameBuffer(VideoFile& file)
{
    std::unique_lock<std::mutex> lock(file.mutex);
    file.changed.wait(lock, [&] {
        return file.failed ||
               file.submitted - file.encoded < static_cast<int64_t>(file.buffers.size());
    });
    if (file.failed) return nullptr;
    return file.buffers[static_cast<size_t>(file.submitted) % file.buffers.size()].data();
}

void submitFrameBuffer(VideoFile& file)
{
    {
        std::lock_guard<std::mutex> lock(file.mutex);
        file.submitted += 1;
    }
    file.changed.notify_all();
}

bool videoFileFailed(VideoFile& file)
{
    std::lock_guard<std::mutex> lock(file.mutex);
    return file.failed;
}

namespace {

void stopWorker(VideoFile& file, bool abandon)
{
    {
        std::lock_guard<std::mutex> lock(file.mutex);
        file.stopping = true;
        file.abandoning = abandon;
    }
    file.changed.notify_all();
    if (file.worker.joinable()) file.worker.join();
}

} // namespace

bool finishVideoFile(VideoFile* file, std::string& error, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    stopWorker(*file, false);
    bool ok = !file->failed;
    if (!ok) error = file->error;
    ok = ok && encodeAndWrite(*file, file->video, file->videoStream, nullptr, error);
    if (ok && file->audio) {
        ok = encodeSoundUntil(*file, file->audioSamplesTotal, true, error) &&
             encodeAndWrite(*file, file->audio, file->audioStream, nullptr, error);
    }
    if (ok) {
        const int result = av_write_trailer(file->format);
        if (result < 0 || file->format->pb->error < 0) {
            error = "cannot write " + file->settings.path + " (" +
                    ffmpegError(result < 0 ? result : file->format->pb->error) + ")";
            ok = false;
        }
    }
    if (ok) {
        const int result = avio_closep(&file->format->pb);
        if (result < 0) {
            error = "cannot write " + file->settings.path + " (" + ffmpegError(result) + ")";
            ok = false;
        }
    }
    if (ok) {
        std::error_code status;
        bytesWritten = std::filesystem::file_size(file->partialPath, status);
        std::filesystem::rename(file->partialPath, file->settings.path, status);
        if (status) {
            error = "cannot name the file " + file->settings.path + " (" + status.message() + ")";
            ok = false;
        }
    }
    if (!ok) removePartial(*file);
    freeVideoFile(file);
    return ok;
}

void abandonVideoFile(VideoFile* file)
{
    stopWorker(*file, true);
    removePartial(*file);
    freeVideoFile(file);
}
