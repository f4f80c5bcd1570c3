/*
 * Turns the engine's reports on a running job into the control's events. report() receives
 * progress and the moment the job can be aborted, progress() and closing() push the events in
 * order, and finish() pushes the outcome. The current track, its blocks done and the closed flag
 * keep events from repeating or going backwards. After an abort, progress is silent and finish()
 * reports a cancelled write.
 */
#include "writer/write/WriteRun.h"

#include "writer/write/ErrorCodes.h"

#include "engine/scsi/DriveReport.h"

#include <algorithm>

namespace writer
{

WriteRun::WriteRun(Kind kind, const WriterDrive& drive, EventQueue& events)
    : kind_(kind)
    , drive_(drive)
    , spec_(deviceSpec(drive_))
    , events_(events)
{
    // The job keeps pointers to these members, so this object must stay in place while the job
    // uses them.
    devices_.recorder = &spec_;
    devices_.source = &spec_;
    job.devices = &devices_;
    job.abortFlagSlot = &abortSlot_;
    job.speed = 0;
}

void WriteRun::abort()
{
    // An erase cannot be aborted, and a second call does nothing.
    if (aborted_ || kind_ == Kind::Erase)
        return;
    aborted_ = true;
    // Before the job can be aborted the source is stopped; once it can, the job is asked.
    if (image)
        image->cancel();
    if (audio)
        audio->cancel();
    cdrRequestAbort(&abortSlot_);
}

void WriteRun::preparationFailed()
{
    const PrepareFailure failure = audio->preparation().failure();
    // A file that is no longer the one added, or could not be read, is said why; other failures
    // keep their kind's text.
    const std::string reason = failure.kind == PrepareFailure::Reading ? failure.message : std::string();
    events_.push({ WriterEventId::FileError, long(failure.kind), 0, 0, failure.file, reason });
    events_.push({ WriterEventId::WriteError, 0, kErrorNoData });
}

void WriteRun::report(int level, LPARAM lParam)
{
    // An abort that came before this point is asked for again, now that the job can act on it.
    if (level == logABORTABLE && aborted_)
        cdrRequestAbort(&abortSlot_);
    else if (level == logPROGRESS && lParam && kind_ != Kind::Erase)
        progress(*reinterpret_cast<const CdrProgress*>(lParam));
}

void WriteRun::progress(const CdrProgress& p)
{
    if (aborted_)
        return;
    if (p.status == 5) {
        closing();
        return;
    }
    // Reports for a track outside the list or before the current one are dropped.
    if (p.status != 4 || p.track < 1 || size_t(p.track) > trackBlocks.size() || p.track < current_)
        return;
    // At least 1, so the range has a valid upper end even for an empty track.
    const long size = std::max(1L, trackBlocks[size_t(p.track - 1)]);
    if (p.track != current_) {
        // On the change from track 1 to 2, the closing of 1 is told before the start of 2.
        if (kind_ == Kind::Audio && current_ > 0)
            events_.push({ WriterEventId::ClosingTrack, current_ });
        current_ = p.track;
        done_ = 0;
        events_.push({ WriterEventId::TrackWriteStart, current_, size });
    }
    // Progress comes in thousandths: 450 of a 300-block track is 135 blocks. The product is formed
    // in 64 bits, as a long may have only 32. The last value is the lower limit, so a smaller
    // report does not move the progress back.
    const long done
        = std::clamp(long(int64_t(std::clamp(p.trackProgress, 0, 1000)) * size / 1000), done_, size);
    done_ = done;
    events_.push({ WriterEventId::WriteProgress, current_, done, std::clamp(p.bufferFill, 0, 100) });
}

void WriteRun::closing()
{
    // Both progress() and finish() come here; the flag lets the closing events out once.
    if (closed_)
        return;
    closed_ = true;
    // If no track was ever reported, the last one is named.
    if (kind_ == Kind::Audio)
        events_.push({ WriterEventId::ClosingTrack, current_ > 0 ? current_ : long(trackBlocks.size()) });
    events_.push({ WriterEventId::ClosingSession });
    if (kind_ == Kind::Data && closeDisc)
        events_.push({ WriterEventId::ClosingDisc });
}

void WriteRun::finish(int result)
{
    if (kind_ == Kind::Erase) {
        if (result == 0)
            events_.push({ WriterEventId::EraseComplete });
        else
            events_.push({ WriterEventId::WriteError, 0, kErrorEraseFailed });
        return;
    }
    // An abort outranks the result, even when the job still ended with 0.
    if (aborted_) {
        events_.push({ WriterEventId::WriteCancelled });
        return;
    }
    if (result == 0) {
        // Supplies the closing events if the engine did not report that phase, so they come before
        // WriteComplete.
        closing();
        events_.push({ WriterEventId::WriteComplete });
        return;
    }
    // A track that failed while the disc was written is told as a failed preparation.
    if (job.failure.source != SOURCE_OK && audio && audio->preparation().failed()) {
        preparationFailed();
        return;
    }
    if (job.failure.source != SOURCE_OK) {
        std::string file = job.failure.sourceName;
        // The image knows which of its files failed; the job's source name is only the fallback.
        if (image) {
            const IsoFailure failure = image->failure();
            if (!failure.file.empty())
                file = failure.file;
        }
        std::string reason;
        if (image)
            reason = image->failure().message;
        events_.push({ WriterEventId::FileError, 1, 0, 0, file, reason });
    }
    // Follows the FileError, if there was one, and ends the events of a failed write.
    events_.push(
        { WriterEventId::WriteError, 0, writeErrorCode(job.failure), 0, {}, driveReport(job.failure) });
}

} // namespace writer
