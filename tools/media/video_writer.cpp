/*
 * Encodes rendered RGBA pictures and interleaved 16-bit stereo sound into an H.264 video with AAC
 * sound through FFmpeg, doing the encoding on a worker thread. open builds the container,
 * encoders, frames and output file in that order and then starts the worker. writePicture and
 * writeSound queue jobs that the worker takes in order, with at most kQueuedPictures pictures in
 * flight and their buffers handed back to the caller for reuse. finish lets the queue empty,
 * flushes both encoders and writes the trailer. The first error is remembered, and a file this
 * writer created is deleted when its state is discarded before finishing.
 */
#include "tools/media/video_writer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSoundBitRate = 192000;
constexpr int kChannels = 2;
// The fastest preset: drawing the frames in software already takes most of
// the processor, and a capture should keep up with real time.
constexpr char kPreset[] = "ultrafast";
// Pictures waiting for the encoder thread: enough to ride out the encoder's
// uneven pace, few enough to bound memory.
constexpr size_t kQueuedPictures = 3;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

struct VideoWriter::State {
    // The worker is stopped first, with its queue abandoned, because it uses the encoders and
    // frames freed below.
    ~State() {
        stopWorker(true);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            // The output is closed here, separately from freeing the format context.
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Always returns false, so a caller can write return fail(...). A code of 0 or more adds no
    // FFmpeg reason, which is how encodeSound reports running out of memory.
    bool fail(const std::string& what, int code, std::string& error) {
        error = what + (code < 0 ? ": " + avError(code) : std::string());
        return false;
    }

    // Sends a frame (null: drains) and writes every packet that comes out.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        // A null frame puts the encoder into draining. The loop collects packets until EAGAIN,
        // meaning the encoder wants more input, or EOF, meaning it is fully drained.
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) return fail("cannot encode for '" + path + "'", result, error);
        for (;;) {
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return fail("cannot encode for '" + path + "'", result, error);
            // A video packet without a duration gets one frame in the codec's 1/fps time base,
            // before rescaling to the stream's time base.
            if (packet->duration == 0 && codec == video) packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) return fail("cannot write '" + path + "'", result, error);
        }
    }

    // Sends whatever soundFill holds as one frame. pts counts samples, matching the 1/soundRate
    // time base: with a frame size of 1024, the third full frame gets pts 2048.
    bool sendSound(std::string& error) {
        sound->nb_samples = soundFill;
        sound->pts = soundPts;
        soundPts += soundFill;
        soundFill = 0;
        return encode(audio, audioStream, sound, error);
    }

    // The picture's place in the video: as large as fits with the source's
    // aspect ratio, centred, on even pixels (chroma is kept per 2 x 2).
    void placePicture(int sourceWidth, int sourceHeight) {
        // Aspect ratios are compared by cross-multiplying in 64 bits. Example: a 1000 x 500 source
        // in a 1280 x 720 video gives 640000, which is not above 720000, so the picture is 1280 x
        // 640, with placedX 0 and placedY 40.
        const int64_t w = settings.width;
        const int64_t h = settings.height;
        if (w * sourceHeight > h * sourceWidth) {
            placedHeight = int(h);
            placedWidth = int(h * sourceWidth / sourceHeight) & ~1;
        } else {
            placedWidth = int(w);
            placedHeight = int(w * sourceHeight / sourceWidth) & ~1;
        }
        // Offsets are rounded down to even, so the half-resolution chroma planes start on whole
        // samples.
        placedX = ((settings.width - placedWidth) / 2) & ~1;
        placedY = ((settings.height - placedHeight) / 2) & ~1;
    }

    bool encodePicture(const uint8_t* rgba, int width, int height, std::string& error) {
        // The scaler and placement are rebuilt for the first picture and whenever the source size
        // changes; otherwise they are reused.
        if (scaler == nullptr || width != sourceWidth || height != sourceHeight) {
            placePicture(width, height);
            sourceWidth = width;
            sourceHeight = height;
            sws_freeContext(scaler);
            // Bicubic where the picture is scaled; at its own size only the
            // chroma is halved, where point sampling costs least.
            const int filter = placedWidth == width && placedHeight == height ? SWS_POINT : SWS_BICUBIC;
            scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, placedWidth, placedHeight, AV_PIX_FMT_YUV420P,
                                    filter, nullptr, nullptr, nullptr);
            if (scaler == nullptr) {
                error = "cannot convert the pictures to the video's format";
                return false;
            }
            // The matrix matches the colorspace configureVideo tagged. The source is full range
            // and the destination limited range, matching AVCOL_RANGE_MPEG; brightness 0 and
            // contrast and saturation of 1 << 16 leave the picture otherwise unchanged.
            const int matrix = video->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(matrix), 0,
                                     0, 1 << 16, 1 << 16);
        }
        // The encoder may still hold the buffers of the last picture; making the frame writable
        // gives this picture buffers of its own.
        const int result = av_frame_make_writable(picture);
        if (result < 0) return fail("out of memory", result, error);
        AVFrame* p = picture;
        // Bars are painted only when the picture does not fill the frame: the whole frame is
        // filled, and the picture is then drawn over it.
        if (placedWidth != settings.width || placedHeight != settings.height) {
            // Black bars: video black is 16 on the luma scale, grey chroma.
            for (int y = 0; y < settings.height; ++y)
                std::memset(p->data[0] + y * p->linesize[0], 16, size_t(settings.width));
            for (int plane = 1; plane < 3; ++plane) {
                for (int y = 0; y < settings.height / 2; ++y)
                    std::memset(p->data[plane] + y * p->linesize[plane], 128, size_t(settings.width / 2));
            }
        }
        // GL's rows run bottom up: start at the last row and step backwards.
        const uint8_t* sourceRows[1] = {rgba + size_t(height - 1) * size_t(width) * 4};
        const int sourceStride[1] = {-width * 4};
        // Each destination plane starts at the placed offset, with the offsets halved in the two
        // chroma planes.
        uint8_t* placed[3] = {p->data[0] + placedY * p->linesize[0] + placedX,
                              p->data[1] + placedY / 2 * p->linesize[1] + placedX / 2,
                              p->data[2] + placedY / 2 * p->linesize[2] + placedX / 2};
        sws_scale(scaler, sourceRows, sourceStride, 0, height, placed, p->linesize);
        // Pictures are numbered 0, 1, 2 and so on; in the 1/fps time base, each number is one
        // frame.
        p->pts = picturePts++;
        return encode(video, videoStream, p, error);
    }

    // Fills the sound frame in pieces, turning interleaved 16-bit samples into planar floats in
    // -1..1. A full frame is sent at once, and a partly filled one waits for the next call or for
    // complete. Example: with a frame size of 1024 and 300 samples held, a 2000-frame call sends
    // two frames and keeps 252.
    bool encodeSound(const int16_t* pcm, int32_t frames, std::string& error) {
        const int frameSize = audio->frame_size;
        while (frames > 0) {
            // The frame is made writable only when a new one starts, since the encoder may still
            // hold the one sent last.
            if (soundFill == 0 && av_frame_make_writable(sound) < 0) return fail("out of memory", 0, error);
            const int n = std::min(frames, frameSize - soundFill);
            auto* left = reinterpret_cast<float*>(sound->data[0]) + soundFill;
            auto* right = reinterpret_cast<float*>(sound->data[1]) + soundFill;
            for (int i = 0; i < n; ++i) {
                left[i] = float(pcm[2 * i]) / 32768.0f;
                right[i] = float(pcm[2 * i + 1]) / 32768.0f;
            }
            pcm += size_t(n) * 2;
            frames -= n;
            soundFill += n;
            if (soundFill == frameSize && !sendSound(error)) return false;
        }
        return true;
    }

    // The order matters: the pending sound goes first, then both encoders are drained, then the
    // trailer is written and the file closed. The close result is checked too, because buffered
    // bytes are flushed there.
    bool complete(std::string& error) {
        if (soundFill > 0 && !sendSound(error)) return false;
        if (!encode(video, videoStream, nullptr, error) || !encode(audio, audioStream, nullptr, error)) return false;
        int result = av_write_trailer(format);
        if (result < 0) return fail("cannot write '" + path + "'", result, error);
        result = avio_closep(&format->pb);
        if (result < 0) return fail("cannot write '" + path + "'", result, error);
        return true;
    }

    // The container named by the file's extension, if it can hold H.264 with AAC.
    bool openContainer(std::string& error) {
        // The container is chosen from the extension of path, and format stays null when none
        // matches.
        avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str());
        if (format == nullptr) {
            error = "cannot tell a video container from the name '" + path + "' (use .mp4, .mkv or .mov)";
            return false;
        }
        const AVOutputFormat* container = format->oformat;
        // Only a result of 1 means the container can hold the codec, so both "no" and "cannot
        // tell" are refused.
        if (avformat_query_codec(container, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) != 1 ||
            avformat_query_codec(container, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) != 1) {
            error = std::string("a ") + container->name + " file ('" + path +
                    "') cannot hold H.264 video with AAC sound (use .mp4, .mkv or .mov)";
            return false;
        }
        return true;
    }

    void configureVideo(const AVCodec* h264) {
        video = avcodec_alloc_context3(h264);
        video->width = settings.width;
        video->height = settings.height;
        // The video time base is one tick per frame, with a keyframe interval of two seconds.
        video->time_base = AVRational{1, settings.fps};
        video->framerate = AVRational{settings.fps, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = settings.fps * 2;
        // Players take pictures up to 576 lines as BT.601 and larger ones as
        // BT.709 unless told; the conversion in encodePicture matches, and says so.
        const bool hd = settings.height > 576;
        video->colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        video->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        video->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        video->color_range = AVCOL_RANGE_MPEG;
        av_opt_set(video->priv_data, "preset", kPreset, 0);
        // settings.quality is passed unchanged as libx264's crf value.
        av_opt_set_int(video->priv_data, "crf", settings.quality, 0);
    }

    void configureSound(const AVCodec* aac) {
        audio = avcodec_alloc_context3(aac);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = settings.soundRate;
        audio->time_base = AVRational{1, settings.soundRate};
        audio->bit_rate = kSoundBitRate;
        // Planar float samples in the default two-channel layout.
        av_channel_layout_default(&audio->ch_layout, kChannels);
    }

    AVStream* addStream(const AVCodecContext* codec) {
        AVStream* stream = avformat_new_stream(format, nullptr);
        // Stream parameters are copied from the codec context, so this must run after
        // avcodec_open2, once the encoder has filled in its settings.
        avcodec_parameters_from_context(stream->codecpar, codec);
        stream->time_base = codec->time_base;
        return stream;
    }

    // The H.264 and AAC encoders, started, each with its stream in the container.
    bool openEncoders(std::string& error) {
        const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (h264 == nullptr || aac == nullptr) {
            error = "this FFmpeg has no libx264 or no AAC encoder";
            return false;
        }
        configureVideo(h264);
        configureSound(aac);
        // When the container keeps codec headers globally, the encoders must be told so before
        // they are opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        int result = avcodec_open2(video, h264, nullptr);
        if (result < 0) return fail("cannot start the H.264 encoder", result, error);
        result = avcodec_open2(audio, aac, nullptr);
        if (result < 0) return fail("cannot start the AAC encoder", result, error);
        videoStream = addStream(video);
        audioStream = addStream(audio);
        return true;
    }

    // The picture and sound frames the encoders are fed from, and the packet they fill.
    bool allocateFrames(std::string& error) {
        picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = settings.width;
        picture->height = settings.height;
        sound = av_frame_alloc();
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = settings.soundRate;
        // frame_size is known only once the AAC encoder is open, so allocateFrames must follow
        // openEncoders.
        sound->nb_samples = audio->frame_size;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        packet = av_packet_alloc();
        if (av_frame_get_buffer(picture, 0) < 0 || av_frame_get_buffer(sound, 0) < 0 || packet == nullptr) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    // The file itself, with its header. Only a file this writer created is
    // removable: a device or pipe named as the output is left alone.
    bool createFile(std::string& error) {
        int result = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            error = "cannot create '" + path + "': " + avError(result);
            return false;
        }
        std::error_code ignored;
        // This is checked after opening, so a file that was just created counts as removable. An
        // error from the check leaves removable false.
        removable = std::filesystem::is_regular_file(path, ignored);
        result = avformat_write_header(format, nullptr);
        if (result < 0) return fail("cannot write '" + path + "'", result, error);
        return true;
    }

    // The encoder thread: takes the queued pictures and sound in order.
    struct Job {
        bool isPicture = false;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
        std::vector<int16_t> pcm;
    };

    // The lock is held only while taking a job and reporting back, and encoding runs unlocked.
    // When stopping, the worker still works through every queued job before returning, unless
    // stopWorker cleared the queue. After a failure, jobs are still taken but skipped, and picture
    // buffers still go back to the spare list, so a waiting writePicture is released.
    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !jobs.empty() || stopping; });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            const bool skip = failed;
            lock.unlock();
            std::string error;
            bool ok = true;
            if (!skip) {
                const Clock::time_point start = Clock::now();
                ok = job.isPicture ? encodePicture(job.rgba.data(), job.width, job.height, error)
                                   : encodeSound(job.pcm.data(), int32_t(job.pcm.size() / 2), error);
                encodeSeconds += since(start);
            }
            lock.lock();
            if (!ok && !failed) {
                failed = true;
                workerError = error;
            }
            if (job.isPicture) {
                sparePictures.push_back(std::move(job.rgba));
                --queuedPictures;
            }
            changed.notify_all();
        }
    }

    // After a failure the job is dropped and the worker's error is returned instead.
    bool queue(Job job, std::string& error) {
        std::unique_lock lock(mutex);
        if (!failed) jobs.push_back(std::move(job));
        changed.notify_all();
        if (failed) error = workerError;
        return !failed;
    }

    // Ends the encoder thread once it has taken every queued job, or at once
    // when abandoning the file.
    void stopWorker(bool abandon) {
        // Does nothing when no worker was started, as after a failed open, or when it has already
        // been joined.
        if (!worker.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            // Abandoning clears the queue, but a job the worker is already encoding is finished
            // before join returns.
            if (abandon) jobs.clear();
        }
        changed.notify_all();
        worker.join();
    }

    std::string path;
    bool removable = false;
    bool finished = false;
    VideoSettings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int placedX = 0, placedY = 0, placedWidth = 0, placedHeight = 0;
    int64_t picturePts = 0;
    int64_t soundPts = 0;
    int soundFill = 0;

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::vector<std::vector<uint8_t>> sparePictures;
    // Pictures queued or being encoded; writePicture waits while this equals kQueuedPictures.
    size_t queuedPictures = 0;
    bool stopping = false;
    bool failed = false;
    std::string workerError;
    double encodeSeconds = 0;  // written by the worker, read after it ends
    double waitSeconds = 0;
};

VideoWriter::VideoWriter() = default;

// Because the destructor discards, a writer dropped without finish deletes the partial file it
// created.
VideoWriter::~VideoWriter() { discard(); }

double VideoWriter::encodeSeconds() const { return state_ ? state_->encodeSeconds : 0; }
double VideoWriter::waitSeconds() const { return state_ ? state_->waitSeconds : 0; }

// Any earlier file is discarded first, and deleted if it was unfinished. Each step needs the one
// before it: container, encoders, frames, then the file with its header. The worker starts only
// when all of them succeed.
bool VideoWriter::open(const char* path, const VideoSettings& settings, std::string& error) {
    discard();
    firstError_.clear();
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.path = path;
    s.settings = settings;
    // Every failure is reported in our own words, with FFmpeg's reason.
    av_log_set_level(AV_LOG_FATAL);
    if (!s.openContainer(error) || !s.openEncoders(error) || !s.allocateFrames(error) || !s.createFile(error)) {
        return giveUp(error);
    }
    // The thread holds a reference to the State; the State's destructor joins the thread, so the
    // State outlives it.
    s.worker = std::thread([&s] { s.work(); });
    return true;
}

// Waits for room among the queued pictures, then swaps the caller's buffer into the job. The
// caller gets back a recycled buffer, or an empty one, resized to the same length, so the next
// picture can be drawn without a copy. Its contents are old pixels or zeros.
bool VideoWriter::writePicture(std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (!writable(error)) return false;
    State& s = *state_;
    State::Job job;
    {
        const Clock::time_point start = Clock::now();
        std::unique_lock lock(s.mutex);
        // Also wakes on failure, so a caller is not left waiting on a worker that has stopped
        // encoding. The time spent here adds to waitSeconds.
        s.changed.wait(lock, [&] { return s.queuedPictures < kQueuedPictures || s.failed; });
        s.waitSeconds += since(start);
        ++s.queuedPictures;
        if (!s.sparePictures.empty()) {
            job.rgba = std::move(s.sparePictures.back());
            s.sparePictures.pop_back();
        }
    }
    job.isPicture = true;
    job.width = width;
    job.height = height;
    std::swap(job.rgba, rgba);
    rgba.resize(job.rgba.size());
    // If queueing fails, remember puts the first error ever seen into error and returns false.
    return s.queue(std::move(job), error) || remember(error);
}

bool VideoWriter::writeSound(const int16_t* pcm, int32_t frames, std::string& error) {
    if (!writable(error)) return false;
    State::Job job;
    // The samples are copied, so the caller can reuse its buffer at once. frames counts stereo
    // pairs, so two int16 values are copied per frame.
    job.pcm.assign(pcm, pcm + size_t(frames) * 2);
    return state_->queue(std::move(job), error) || remember(error);
}

bool VideoWriter::finish(std::string& error) {
    if (!writable(error)) return false;
    State& s = *state_;
    // Stopping without abandoning lets every queued job be encoded before the encoders are flushed
    // on this thread.
    s.stopWorker(false);
    if (s.failed) {
        error = s.workerError;
        return giveUp(error);
    }
    const Clock::time_point start = Clock::now();
    const bool ok = s.complete(error);
    // Flushing and writing the trailer count as encoding time.
    s.encodeSeconds += since(start);
    if (!ok) return giveUp(error);
    // Finished: the file stays.
    s.removable = false;
    s.finished = true;
    return true;
}

// A remembered error takes precedence over the finished and not-open messages.
bool VideoWriter::writable(std::string& error) const {
    if (state_ && !state_->finished) return true;
    if (!firstError_.empty()) {
        error = firstError_;
    } else if (state_) {
        error = "'" + state_->path + "' is finished already";
    } else {
        error = "no video file is open";
    }
    return false;
}

// Keeps only the first error and reports it in place of the newer one.
bool VideoWriter::remember(std::string& error) {
    if (firstError_.empty()) firstError_ = error;
    error = firstError_;
    return false;
}

// Records the error, then drops the state, which deletes the file if this writer created it.
bool VideoWriter::giveUp(std::string& error) {
    remember(error);
    discard();
    return false;
}

void VideoWriter::discard() {
    if (!state_) return;
    // path and removable are copied out because resetting the state destroys them. The file is
    // removed only after the state has closed it.
    const std::string path = state_->path;
    const bool removable = state_->removable;
    state_.reset();  // ends the encoder thread, closes the file
    if (removable) std::remove(path.c_str());
}
