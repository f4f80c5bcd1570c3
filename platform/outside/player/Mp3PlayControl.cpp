#include "platform/outside/player/Mp3PlayControl.h"

#include "platform/outside/audio/AudioDecoder.h"
#include "platform/outside/player/AudioSink.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace player
{

namespace
{

constexpr const char* kEndWindowClass = "CdSuiteMp3PlayEnds";
constexpr UINT kEndedMessage = WM_APP + 61;
constexpr size_t kChunkFrames = 2048;

void registerEndWindowClass(WNDPROC proc)
{
    WNDCLASS existing {};
    if (::GetClassInfo(nullptr, kEndWindowClass, &existing))
        return;
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kEndWindowClass;
    ::RegisterClass(&wc);
}

// The sink CDSUITE_AUDIO names; a setting that cannot be followed is told once per run.
std::unique_ptr<AudioSink> sinkFromEnvironment()
{
    std::string notice;
    auto sink = makeAudioSink(std::getenv("CDSUITE_AUDIO"), &notice);
    static std::once_flag told;
    if (!notice.empty())
        std::call_once(told, [&] { std::fprintf(stderr, "%s\n", notice.c_str()); });
    return sink;
}

} // namespace

Mp3PlayControl::Mp3PlayControl() = default;

Mp3PlayControl::Mp3PlayControl(std::unique_ptr<AudioSink> sink)
    : sink_(std::move(sink))
    , sinkChosen_(sink_ != nullptr)
{
}

Mp3PlayControl::~Mp3PlayControl()
{
    stopPlayback();
    if (endWindow_) {
        ::SetWindowLongPtr(endWindow_, GWLP_USERDATA, 0);
        ::DestroyWindow(endWindow_); // drops the ends still queued
    }
}

void Mp3PlayControl::OnAttached()
{
    registerEndWindowClass(endWindowProc);
    endWindow_
        = ::CreateWindowEx(0, kEndWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowLongPtr(endWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

AudioSink& Mp3PlayControl::sink()
{
    // Chosen on first use, so that a program whose preview is never used opens no output.
    if (!sinkChosen_) {
        sink_ = sinkFromEnvironment();
        sinkChosen_ = true;
    }
    return *sink_;
}

short Mp3PlayControl::Open(LPCTSTR mp3File, LPCTSTR wavFile)
{
    stopPlayback();
    opened_.reset();
    path_.clear();
    bool mp3 = mp3File && *mp3File, wav = wavFile && *wavFile;
    if (mp3 == wav)
        return 3;
    std::string path = mp3 ? mp3File : wavFile;
    audio::AudioFormat format;
    if (!audio::audioFormatOfPath(path, &format)
        || format != (mp3 ? audio::AudioFormat::Mp3 : audio::AudioFormat::Wav))
        return 2;
    audio::AudioError error;
    auto decoder = audio::AudioDecoder::openFile(path, sink().rate(), &error);
    if (!decoder)
        return error.kind == audio::AudioFailure::Open || error.kind == audio::AudioFailure::Read ? 1 : 2;
    opened_ = std::move(decoder);
    path_ = path;
    return 0;
}

short Mp3PlayControl::Play()
{
    if (path_.empty())
        return 1;
    stopPlayback();
    std::unique_ptr<audio::AudioDecoder> decoder = std::move(opened_);
    if (!decoder) // played before: from the start again
        decoder = audio::AudioDecoder::openFile(path_, sink().rate(), nullptr);
    if (!sink().begin()) {
        // The output failed: silence from now on, and the queue still moves.
        std::fprintf(stderr, "The sound output failed: the preview plays silently\n");
        sink_ = makeNullSink();
        sink_->begin();
    }
    streaming_ = true;
    unsigned generation = ++generation_;
    worker_ = std::thread(
        [this, d = std::move(decoder), generation]() mutable { run(std::move(d), generation); });
    return 0;
}

short Mp3PlayControl::Stop()
{
    stopPlayback();
    return 0;
}

void Mp3PlayControl::stopPlayback()
{
    // An end already posted belongs to an older generation from here on.
    ++generation_;
    if (worker_.joinable()) {
        sink_->cancel();
        worker_.join();
    }
    if (streaming_) {
        sink_->end();
        streaming_ = false;
    }
}

void Mp3PlayControl::run(std::unique_ptr<audio::AudioDecoder> decoder, unsigned generation)
{
    // A file that cannot be read (again) or breaks off ends there: the queue goes on.
    std::vector<int16_t> chunk(kChunkFrames * 2);
    bool played = true;
    while (decoder && played) {
        int64_t n = decoder->read(chunk.data(), kChunkFrames);
        if (n <= 0)
            break;
        played = sink_->write(chunk.data(), (size_t)n);
    }
    if (played && sink_->drain()) {
        ++endsPosted_;
        ::PostMessage(endWindow_, kEndedMessage, generation, 0);
    }
}

void Mp3PlayControl::onEnded(unsigned generation)
{
    if (generation != generation_.load())
        return; // stopped or replaced since
    if (worker_.joinable())
        worker_.join();
    if (streaming_) {
        sink_->end();
        streaming_ = false;
    }
    // Raised once: a later end of this generation cannot come.
    ++generation_;
    FireEvent(kPlayEndedEvent);
}

LRESULT CALLBACK Mp3PlayControl::endWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kEndedMessage) {
        if (auto* self = reinterpret_cast<Mp3PlayControl*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            self->onEnded((unsigned)wParam);
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace player
