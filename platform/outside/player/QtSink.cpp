// The sound output: Qt Multimedia's QAudioSink on the default output device, pulling from a
// buffer that the player's thread fills. The sink object lives on the GUI thread, whose event
// loop drives it.
#include "platform/outside/player/Sinks_p.h"

#include "platform/win/Sync.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace player
{

namespace
{

// What the player's thread has written and the output has not yet taken.
class FrameBuffer : public QIODevice
{
public:
    explicit FrameBuffer(size_t capacity)
        : capacity_(capacity)
    {
    }
    // Both flags must be cleared along with the bytes: a cancelled_ left set would make the next
    // push return false before storing anything.
    void restart()
    {
        std::lock_guard<std::mutex> lock(m_);
        bytes_.clear();
        finished_ = cancelled_ = false;
    }
    // Blocks the player's thread whenever the buffer is full, which keeps decoding at most a
    // capacity ahead of the output. On false a first part of the data may already have been
    // stored.
    bool push(const char* data, size_t size)
    {
        std::unique_lock<std::mutex> lock(m_);
        while (size > 0) {
            space_.wait(lock, [&] { return cancelled_ || bytes_.size() < capacity_; });
            if (cancelled_)
                return false;
            // At least 1, since the wait ended with room left. With capacity 88200 and 88000 bytes
            // held, a push of 1000 stores 200 now and waits to store the other 800.
            size_t n = std::min(size, capacity_ - bytes_.size());
            bytes_.insert(bytes_.end(), data, data + n);
            data += n;
            size -= n;
        }
        return true;
    }
    // Waits until the output has taken everything.
    bool finish()
    {
        std::unique_lock<std::mutex> lock(m_);
        // From here an empty buffer means the end, so readData gives 0 bytes instead of silence.
        finished_ = true;
        space_.wait(lock, [&] { return cancelled_ || bytes_.empty(); });
        return !cancelled_;
    }
    void cancel()
    {
        std::lock_guard<std::mutex> lock(m_);
        cancelled_ = true;
        space_.notify_all();
    }
    bool isSequential() const override { return true; }
    // Never zero, even with bytes_ empty: an output that asks first still reads, and gets the
    // silence readData makes.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        std::lock_guard<std::mutex> lock(m_);
        // Whole stereo 16-bit frames of 4 bytes only, or the channels would change places: 4098
        // asked with plenty held gives 4096.
        size_t n = std::min((size_t)max, bytes_.size()) & ~(size_t)3;
        std::copy(bytes_.begin(), bytes_.begin() + (ptrdiff_t)n, out);
        bytes_.erase(bytes_.begin(), bytes_.begin() + (ptrdiff_t)n);
        space_.notify_all();
        if (n == 0 && !finished_ && !cancelled_ && max >= 4) {
            // The decoder fell behind: silence rather than a stalled output.
            n = (size_t)std::min<qint64>(max, 4096) & ~(size_t)3;
            memset(out, 0, n);
        }
        return (qint64)n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::mutex m_;
    std::condition_variable space_;
    std::deque<char> bytes_;
    size_t capacity_;
    bool finished_ = false;
    bool cancelled_ = false;
};

class QtSink : public AudioSink
{
public:
    // bytesForDuration takes microseconds, so the buffer holds half a second: 88200 bytes at 44100
    // Hz. The event is manual-reset and stays set until begin resets it.
    QtSink(const QAudioDevice& device, const QAudioFormat& format)
        : device_(device)
        , format_(format)
        , buffer_((size_t)format.bytesForDuration(500000))
        , cancel_(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
    {
        buffer_.open(QIODevice::ReadOnly);
    }
    ~QtSink() override
    {
        end();
        ::CloseHandle(cancel_);
    }

    int rate() const override { return format_.sampleRate(); }
    bool begin() override
    {
        // The old output must be gone before restart empties the buffer it reads from.
        end();
        buffer_.restart();
        ::ResetEvent(cancel_);
        sink_ = std::make_unique<QAudioSink>(device_, format_);
        sink_->start(&buffer_);
        if (sink_->error() != QAudio::NoError) {
            sink_.reset();
            return false;
        }
        // Microseconds to milliseconds: a 17640-byte output buffer at 44100 Hz is 4410 frames, so
        // 100 ms.
        latencyMs_ = (DWORD)(format_.durationForBytes(sink_->bufferSize()) / 1000);
        return true;
    }
    bool write(const int16_t* frames, size_t count) override
    {
        return buffer_.push(reinterpret_cast<const char*>(frames), count * 4);
    }
    // Running into the timeout is the success here; a cancel during either wait gives false.
    bool drain() override
    {
        // Taken by the output, then heard once its own buffer has played.
        return buffer_.finish() && ::WaitForSingleObject(cancel_, latencyMs_) != WAIT_OBJECT_0;
    }
    void cancel() override
    {
        // Two waits need waking: the buffer's condition for push and finish, the event for the
        // tail of drain.
        buffer_.cancel();
        ::SetEvent(cancel_);
    }
    void end() override
    {
        if (sink_) {
            sink_->stop();
            sink_.reset();
        }
    }

private:
    QAudioDevice device_;
    QAudioFormat format_;
    FrameBuffer buffer_;
    HANDLE cancel_;
    std::unique_ptr<QAudioSink> sink_;
    DWORD latencyMs_ = 0;
};

} // namespace

std::unique_ptr<AudioSink> makeQtSink()
{
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(kSinkRate);
    if (!device.isFormatSupported(format)) {
        // Only the rate gives way to the device; stereo and 16-bit stay, as the 4-byte frame
        // arithmetic needs them.
        format.setSampleRate(device.preferredFormat().sampleRate());
        if (!device.isFormatSupported(format))
            return nullptr;
    }
    return std::make_unique<QtSink>(device, format);
}

} // namespace player
