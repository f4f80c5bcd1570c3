#include "writer/tracks/AudioPreparation.h"

#include "writer/layout/LocalSource.h"

#include "platform/outside/LocalFiles.h"
#include "platform/outside/audio/AudioDecoder.h"

#include <algorithm>
#include <cstdio>

namespace writer
{

namespace
{

constexpr size_t kChunkFrames = 16 * kFramesPerSector;

PrepareFailure::Kind kindOf(audio::AudioFailure failure)
{
    switch (failure) {
    case audio::AudioFailure::Open:
        return PrepareFailure::Opening;
    case audio::AudioFailure::Read:
        return PrepareFailure::Reading;
    default:
        return PrepareFailure::Decoding;
    }
}

} // namespace

AudioPreparation::AudioPreparation(std::vector<Track> tracks, std::string tempParent)
    : tracks_(std::move(tracks))
    , tempParent_(std::move(tempParent))
{
}

AudioPreparation::~AudioPreparation() = default;

std::string AudioPreparation::folder() const
{
    return folder_ ? folder_->path() : std::string();
}

PrepareResult AudioPreparation::fail(PrepareFailure::Kind kind, std::string file, std::string message)
{
    failure_ = { kind, std::move(file), std::move(message) };
    return PrepareResult::Failed;
}

PrepareResult AudioPreparation::run(const std::atomic<bool>& cancel)
{
    std::string error;
    folder_ = outside::PrivateFolder::create("cdwriter-", &error, tempParent_);
    if (!folder_)
        return fail(PrepareFailure::Writing, tempParent_, error);
    for (size_t i = 0; i < tracks_.size(); ++i) {
        PrepareResult result = prepare(tracks_[i], i, cancel);
        if (result != PrepareResult::Done)
            return result;
    }
    return PrepareResult::Done;
}

PrepareResult AudioPreparation::prepare(const Track& track, size_t index, const std::atomic<bool>& cancel)
{
    audio::AudioError error;
    auto decoder = audio::AudioDecoder::openFile(track.path, audio::kCdSampleRate, &error);
    if (!decoder)
        return fail(kindOf(error.kind), track.path, error.message);
    // The file must still be the one added, from its first byte to its last.
    if (contentChanged(track.stamp, decoder->openedStamp()) || decoder->outputFrames() != track.frames)
        return fail(PrepareFailure::Reading, track.path, changedAfterAddedText(track.path));

    char name[32];
    std::snprintf(name, sizeof name, "track%02zu.raw", index + 1);
    std::string rawPath = folder_->path() + name;
    std::string reason;
    auto out = outside::LocalFileOutput::createNew(rawPath, 0600, &reason);
    if (!out)
        return fail(PrepareFailure::Writing, rawPath, reason);

    std::vector<int16_t> samples(2 * kChunkFrames);
    const uint64_t padded = track.paddedFrames();
    uint64_t written = 0;
    while (written < padded) {
        if (cancel.load())
            return PrepareResult::Cancelled;
        size_t want = size_t(std::min<uint64_t>(kChunkFrames, padded - written));
        // The audio, then silence after its end.
        size_t audio = size_t(std::min<uint64_t>(want, track.frames - std::min(written, track.frames)));
        for (size_t got = 0; got < audio;) {
            int64_t n = decoder->read(samples.data() + 2 * got, audio - got);
            if (n < 0)
                return fail(kindOf(decoder->error().kind), track.path, decoder->error().message);
            if (n == 0)
                return fail(PrepareFailure::Decoding, track.path, track.path + ": the audio ends early");
            got += size_t(n);
        }
        std::fill(samples.begin() + 2 * ptrdiff_t(audio), samples.begin() + 2 * ptrdiff_t(want), int16_t(0));
        for (size_t i = 0; i < 2 * want; ++i) {
            auto v = uint16_t(samples[i]);
            samples[i] = int16_t(uint16_t(v << 8 | v >> 8));
        }
        if (!out->write(samples.data(), 4 * want))
            return fail(PrepareFailure::Writing, rawPath, out->error());
        written += want;
    }
    std::string changed;
    if (!decoder->sameFileAsOpened(&changed))
        return fail(PrepareFailure::Reading, track.path, changed);
    if (!out->finish())
        return fail(PrepareFailure::Writing, rawPath, out->error());
    prepared_.push_back({ rawPath, padded });
    return PrepareResult::Done;
}

} // namespace writer
