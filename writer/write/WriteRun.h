#pragma once
// One operation of the control on the engine thread (a data or audio write, an erase): the job
// with everything it points to, alive until the job's end, and the events its reports become.
#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "platform/win/wintypes.h"
#include "writer/drive/DriveList.h"
#include "writer/events/EventQueue.h"
#include "writer/write/AudioToc.h"
#include "writer/write/AudioWorker.h"
#include "writer/write/IsoBlockSource.h"

#include <memory>
#include <vector>

namespace writer
{

class WriteRun
{
public:
    enum class Kind { Data, Audio, Erase };

    // The job runs on `drive` (copied) and its events go to `events`.
    WriteRun(Kind kind, const WriterDrive& drive, EventQueue& events);

    Kind kind() const { return kind_; }
    CdrJob job;
    Toc toc;
    // The blocks of each track, in order.
    std::vector<long> trackBlocks;
    // The session is closed at the end (ClosingDisc).
    bool closeDisc = true;
    // The data track's source, when it streams an image.
    std::shared_ptr<IsoBlockSource> image;
    // The audio tracks being decoded, then their temporary files until the run goes.
    std::unique_ptr<AudioWorker> audio;
    // CD-TEXT of an audio disc: the album title, and the tracks' titles; none when empty.
    AudioText text;

    // A report of the job (WM_CDR_LOG other than its end).
    void report(int level, LPARAM lParam);
    // The job ended with `result`: the last event of the operation.
    void finish(int result);
    // The audio tracks' preparation failed: its FileError, then WriteError.
    void preparationFailed();
    // Asks the job to stop; from here on the operation ends with WriteCancelled.
    void abort();
    bool aborted() const { return aborted_; }

private:
    void progress(const CdrProgress& p);
    void closing();

    Kind kind_;
    WriterDrive drive_;
    CdrDeviceSpec spec_;
    CdrJobDevices devices_;
    CdrAbortSlot abortSlot_ { nullptr };
    EventQueue& events_;
    bool aborted_ = false;
    int current_ = 0; // the track being written
    long done_ = 0; // its blocks reported written
    bool closed_ = false;
};

} // namespace writer
