/*
 * Opens an MP3 or WAVE source and hands it out as stereo 16-bit frames, up to a length fixed when
 * it is opened. Both public open functions end in open(), which chooses one of two paths for the
 * decoder's whole life: readDirect when the rate matches and there are at most two channels,
 * otherwise readConverted, which draws on refill() for mixed and resampled floats. read() limits
 * each request to the frames still owed and counts those delivered. The first failure is stored in
 * error_ and makes later reads fail too.
 */
#include "platform/outside/audio/AudioDecoder.h"

#include "platform/outside/audio/ByteSource.h"
#include "platform/outside/audio/Mp3Reader.h"
#include "platform/outside/audio/Resampler.h"
#include "platform/outside/audio/SampleConvert.h"
#include "platform/outside/audio/StereoMix.h"
#include "platform/outside/audio/WavReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace audio
{

namespace
{

// Frames taken from the source at a time. It also caps one readDirect call, so read() may deliver
// fewer frames than asked before the end, and callers must loop until it returns 0.
constexpr size_t kChunkFrames = 4096;

std::string lowerExtension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// What the first bytes of a file say it is: a WAVE file ("RIFF" ... "WAVE"), or an MP3 (an ID3v2
// tag, or a layer III frame header of a valid bit rate and sample rate).
bool sniffFormat(ByteSource& bytes, AudioFormat* format)
{
    // Needs twelve bytes, so a shorter file is not recognised. The source is rewound even after a
    // failed read, because the format's reader gets the same source next.
    uint8_t head[12] = {};
    const bool read = bytes.seek(0) && bytes.readExactly(head, sizeof head);
    bytes.seek(0);
    if (!read)
        return false;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
        *format = AudioFormat::Wav;
        return true;
    }
    const bool id3 = std::memcmp(head, "ID3", 3) == 0 && head[3] < 0xFF;
    // Tests the eleven sync bits, the layer bits, and that neither the bit rate index is 15 nor
    // the sample rate index 3. The bytes FF FB 90 pass: layer bits 0x02, bit rate index 9, sample
    // rate index 0.
    const bool frame = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) == 0x02
        && (head[2] >> 4) != 0x0F && ((head[2] >> 2) & 3) != 3;
    if (id3 || frame) {
        *format = AudioFormat::Mp3;
        return true;
    }
    return false;
}

} // namespace

bool audioFormatOfPath(const std::string& path, AudioFormat* format)
{
    std::string ext = lowerExtension(path);
    if (ext == "mp3")
        *format = AudioFormat::Mp3;
    else if (ext == "wav")
        *format = AudioFormat::Wav;
    else
        return false;
    return true;
}

// Defined here because the header only declares the classes its unique_ptr members hold, and
// destroying them needs the full types.
AudioDecoder::~AudioDecoder() = default;

const AudioSourceInfo& AudioDecoder::source() const
{
    return source_->info();
}

std::unique_ptr<AudioDecoder> AudioDecoder::openFile(
    const std::string& path, int outputRate, AudioError* error)
{
    AudioFormat format;
    if (!audioFormatOfPath(path, &format)) {
        failWith(error, AudioFailure::Format, path + ": neither an MP3 nor a WAVE file");
        return nullptr;
    }
    auto bytes = openFileBytes(path, error);
    if (!bytes)
        return nullptr;
    // The path is stored only for files. An empty path_ is how sameFileAsOpened knows that the
    // decoder reads from memory.
    std::unique_ptr<AudioDecoder> decoder = open(std::move(bytes), format, outputRate, error);
    if (decoder)
        decoder->path_ = path;
    return decoder;
}

bool AudioDecoder::sameFileAsOpened(std::string* why) const
{
    if (path_.empty())
        return true;
    // Attributes may change meanwhile (chmod, a new link); the content may not.
    FileStamp now;
    // A stamp that cannot be read counts as a change, here and for the path below. Both checks are
    // needed: a new file renamed over the path leaves the open one untouched.
    if (!bytes_->currentStamp(&now)
        || platform::CompareFileVersions(stamp_, now) == platform::FileChange::Content) {
        *why = path_ + ": written to while it was read";
        return false;
    }
    if (!stampOfPath(path_, &now)
        || platform::CompareFileVersions(stamp_, now) == platform::FileChange::Content) {
        *why = path_ + ": replaced while it was read";
        return false;
    }
    return true;
}

std::unique_ptr<AudioDecoder> AudioDecoder::openBytes(
    const void* data, size_t size, AudioFormat format, int outputRate, AudioError* error)
{
    return open(memoryBytes(data, size), format, outputRate, error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(
    std::unique_ptr<ByteSource> bytes, AudioFormat format, int outputRate, AudioError* error)
{
    if (outputRate < kMinSampleRate || outputRate > kMaxSampleRate) {
        failWith(error, AudioFailure::Output, "output rate " + std::to_string(outputRate));
        return nullptr;
    }
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    // The size, the pointer and the stamp must be taken before the source is moved into the reader
    // below. The pointer stays good because the reader then owns the same object.
    decoder->outputRate_ = outputRate;
    decoder->sourceBytes_ = uint64_t(bytes->size());
    decoder->bytes_ = bytes.get();
    bytes->openedStamp(&decoder->stamp_);
    AudioFormat sniffed = format;
    // The sniffed format only serves the hint given on failure; the format passed in decides which
    // reader is used.
    const bool known = sniffFormat(*bytes, &sniffed);
    decoder->source_ = format == AudioFormat::Wav ? openWavSource(std::move(bytes), error)
                                                  : openMp3Source(std::move(bytes), error);
    if (!decoder->source_) {
        // A file named as the other kind: still refused, and said why.
        if (error && error->kind == AudioFailure::Format && known && sniffed != format)
            error->hint = sniffed == AudioFormat::Mp3 ? "the file is an MP3" : "the file is a WAVE file";
        return nullptr;
    }
    const AudioSourceInfo& info = decoder->source_->info();
    decoder->direct_ = info.sampleRate == outputRate && info.channels <= 2;
    // At the output rate MP3 decodes straight to 16 bits, as libmpg123 rounds them.
    if (decoder->direct_)
        decoder->source_->useInt16();
    decoder->passThrough_
        = decoder->direct_ && decoder->source_->hasInt16() && info.channels == 2 && info.bitsPerSample == 16;
    // Adding half the source rate rounds to nearest. 1000 frames from 48000 to 44100 Hz give
    // (44100000 + 24000) / 48000 = 919, for an exact 918.75.
    decoder->outputFrames_
        = (info.frames * uint64_t(outputRate) + uint64_t(info.sampleRate) / 2) / uint64_t(info.sampleRate);
    // The mix is made for mono as well, so that the resampler gets stereo in every case. Without a
    // change of rate resampler_ stays null, which refill() tests.
    if (!decoder->direct_) {
        decoder->mix_ = std::make_unique<StereoMix>(info.channels, info.channelMask);
        if (info.sampleRate != outputRate) {
            decoder->resampler_ = Resampler::create(info.sampleRate, outputRate, error);
            if (!decoder->resampler_)
                return nullptr;
        }
    }
    return decoder;
}

// Returns -1 so that callers can store the error and leave in one statement. An empty error is
// replaced by a general one, since read() relies on error_ being set to keep failing.
int64_t AudioDecoder::fail(const AudioError& error)
{
    error_ = error;
    if (!error_)
        failWith(&error_, AudioFailure::Decode, "decoding failed");
    return -1;
}

int64_t AudioDecoder::read(int16_t* out, size_t frames)
{
    if (error_)
        return -1;
    // Since delivered_ never passes outputFrames_, the subtraction cannot wrap. This limit also
    // cuts off any surplus the resampler produces.
    frames = size_t(std::min<uint64_t>(frames, outputFrames_ - delivered_));
    if (frames == 0)
        return 0;
    int64_t n = direct_ ? readDirect(out, frames) : readConverted(out, frames);
    if (n > 0)
        delivered_ += uint64_t(n);
    return n;
}

// Same rate, one or two channels: integer samples keep their top 16 bits, floats are
// rounded; mono is doubled.
int64_t AudioDecoder::readDirect(int16_t* out, size_t frames)
{
    const int channels = source_->info().channels;
    frames = std::min(frames, kChunkFrames);
    int64_t n;
    // Stereo is decoded straight into the caller's buffer. Mono goes through sourceInt_ first and
    // is spread over both channels at the end.
    int16_t* samples = channels == 2 ? out : nullptr;
    if (!samples) {
        sourceInt_.resize(frames);
        samples = sourceInt_.data();
    }
    if (source_->hasInt16()) {
        n = source_->readInt16(samples, frames);
    } else {
        sourceFloat_.resize(frames * size_t(channels));
        n = source_->readFloat(sourceFloat_.data(), frames);
        if (n > 0)
            floatToInt16(sourceFloat_.data(), size_t(n) * size_t(channels), samples);
    }
    if (n < 0)
        return fail(source_->error());
    // read() asks only for frames that the source's stated length promises, so an end here means
    // that data is missing and is reported as a failure.
    if (n == 0)
        return fail({ AudioFailure::Decode, "the stream ends early", {} });
    if (channels == 1)
        for (int64_t i = n - 1; i >= 0; --i)
            out[2 * i] = out[2 * i + 1] = samples[i];
    return n;
}

// Mixing and resampling in floats; the resampler's output is cut or padded with silence to
// the exact length promised.
int64_t AudioDecoder::readConverted(int16_t* out, size_t frames)
{
    size_t done = 0;
    while (done < frames) {
        // pendingPos_ counts floats, two to a frame. What one call leaves over stays in pending_
        // for the next.
        size_t pendingFrames = (pending_.size() - pendingPos_) / 2;
        if (pendingFrames > 0) {
            size_t take = std::min(pendingFrames, frames - done);
            floatToInt16(pending_.data() + pendingPos_, 2 * take, out + 2 * done);
            pendingPos_ += 2 * take;
            done += take;
            continue;
        }
        pending_.clear();
        pendingPos_ = 0;
        // Tested only once pending_ is used up, so the frames flushed out of the resampler are
        // delivered before any silence.
        if (sourceEnded_) {
            // Whatever is still missing of the promised length is silence.
            std::fill(out + 2 * done, out + 2 * frames, int16_t(0));
            done = frames;
            break;
        }
        // A refill may succeed without adding frames; the loop then simply goes round again, until
        // there are some or the source has ended.
        if (!refill())
            return -1;
    }
    return int64_t(done);
}

// One chunk of source frames through the mix and the resampler into pending_.
bool AudioDecoder::refill()
{
    const int channels = source_->info().channels;
    sourceFloat_.resize(kChunkFrames * size_t(channels));
    int64_t n = source_->readFloat(sourceFloat_.data(), kChunkFrames);
    if (n < 0)
        return fail(source_->error()) >= 0;
    if (n == 0) {
        // The flag stops readConverted from calling again, so the resampler is flushed just once,
        // for the frames it still holds back.
        sourceEnded_ = true;
        if (resampler_ && !resampler_->flush(pending_))
            return fail({ AudioFailure::Output, resampler_->errorText(), {} }) >= 0;
        return true;
    }
    stereo_.resize(2 * size_t(n));
    mix_->mix(sourceFloat_.data(), size_t(n), stereo_.data());
    if (!resampler_) {
        // readConverted has emptied pending_ before this call, so swapping hands the mixed frames
        // over without a copy and loses nothing.
        pending_.swap(stereo_);
        return true;
    }
    if (!resampler_->process(stereo_.data(), size_t(n), pending_))
        return fail({ AudioFailure::Output, resampler_->errorText(), {} }) >= 0;
    return true;
}

} // namespace audio
