/*
 * Presents the tracks of a Toc as one run of samples by pointing a single block reader at one
 * entry after another. openData must come before seeking or reading: it selects the first entry
 * and sets the open mark, without which closeData does nothing. Seeking and reading share the
 * current entry and the disc-wide sample position. The cursor is independent of this and walks the
 * entry list, holding the entry it will hand out next.
 */
#include "engine/disc/TocSampleReader.h"

TocSampleReader::TocSampleReader(const Toc* toc)
    : toc_(toc)
{
}

TocSampleReader::~TocSampleReader()
{
    closeData();
}

int TocSampleReader::useEntry(const TocTrackEntry* entry)
{
    current_ = entry;
    blockReader_.setTrack(entry ? entry->track : nullptr);
    return entry ? blockReader_.openData() : 1;
}

int TocSampleReader::openData()
{
    closeData();
    samplePos_ = 0;
    isOpen_ = true;
    if (!toc_ || !toc_->firstEntry())
        return 0;
    return useEntry(toc_->firstEntry());
}

void TocSampleReader::closeData()
{
    if (!isOpen_)
        return;
    blockReader_.closeData();
    current_ = nullptr;
    samplePos_ = 0;
    isOpen_ = false;
}

int TocSampleReader::seekSample(uint64_t sample)
{
    const TocTrackEntry* entry = toc_ ? toc_->findTrackBySample(sample) : nullptr;
    if (!entry)
        return 10;
    if (entry != current_ && useEntry(entry) != 0)
        return 1;
    // The block reader counts from the start of its own track: if that track starts at disc sample
    // 58800, disc sample 60000 becomes 1200.
    int rc = blockReader_.seekSample(sample - uint64_t(entry->absoluteStart.samples()));
    if (rc == 0)
        samplePos_ = sample;
    return rc;
}

int64_t TocSampleReader::readSamples(uint8_t* buffer, int64_t count)
{
    if (!toc_ || !current_)
        return 0;
    const uint64_t total = uint64_t(toc_->length().samples());
    if (samplePos_ >= total)
        return 0;
    if (uint64_t(count) > total - samplePos_)
        count = int64_t(total - samplePos_);
    if (count <= 0)
        return 0;
    int64_t delivered = 0;
    // If 1000 samples are wanted and this track yields 300, the next track is opened and asked for
    // 700, stored from byte 1200 of the buffer.
    while (delivered < count) {
        const int64_t wanted = count - delivered;
        int64_t n = blockReader_.readSamples(buffer + delivered * 4, wanted);
        if (n < 0)
            return -1;
        if (n != wanted) {
            // The track ended: go on with the next one.
            if (!current_->next || useEntry(current_->next) != 0)
                return -1;
        }
        delivered += n;
    }
    samplePos_ += uint64_t(delivered);
    return delivered;
}

const Track* TrackCursor::first(MsfTime* start, MsfTime* end)
{
    current_ = toc_ ? toc_->firstEntry() : nullptr;
    return next(start, end);
}

const Track* TrackCursor::next(MsfTime* start, MsfTime* end)
{
    if (!current_)
        return nullptr;
    if (start)
        *start = current_->start;
    if (end)
        *end = current_->end;
    const Track* track = current_->track;
    current_ = current_->next;
    return track;
}
