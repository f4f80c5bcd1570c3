/*
 * Puts one control in front of a recorder, a data layout and an audio track list. Questions about
 * the disc go through queryDrive(), which runs a job on the engine and keeps the answer, so a
 * drive has to be selected first; while a run exists the kept answer is given instead. Layout and
 * track edits work on in-memory models and are refused while long work holds them, which
 * readingLayout_ and editingTracks_ mark. That work may leave the control's thread through the
 * host's runner, and its result is stored once the runner returns.
 */
#include "writer/CdWriterControl.h"

#include "platform/outside/ErrorCapture.h"
#include "writer/WriterUnits.h"
#include "writer/drive/DiscState.h"
#include "writer/drive/WriterEngine.h"
#include "writer/iso/IsoFile.h"
#include "writer/write/WriteRun.h"

#include <algorithm>
#include <cstdint>

namespace writer
{

namespace
{

// Turns a null argument into an empty view, so callers test for emptiness only. Nothing is copied:
// the view is good only as long as the caller's string.
std::string_view text(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

// Counts too large for a LONG stop at its maximum instead of wrapping negative: 3,000,000,000
// gives 2,147,483,647.
LONG clampLong(uint64_t v)
{
    return LONG(std::min<uint64_t>(v, INT32_MAX));
}

// Work on layouts of fewer entries is done in the call: the runner's thread would cost more.
constexpr uint64_t kLongWorkEntries = 5000;

} // namespace

// The handlers capture `this` and are set before the drives are scanned. They test run_ and
// engine_ where a call may come without one.
CdWriterControl::CdWriterControl()
    : events_([this] {
        // Not while the engine goes with the control (a job's end is still reported then).
        if (engine_)
            engine_->postDrain();
    })
{
    // The ASPI layer, loaded by the engine, tells why it left a drive out on standard error
    // only: what it says until the drives are scanned is kept.
    outside::StandardErrorCapture errors;
    engine_ = std::make_unique<WriterEngine>();
    engine_->onDrain = [this] { events_.drain(); };
    engine_->onReport = [this](int level, LPARAM lParam) {
        if (run_)
            run_->report(level, lParam);
    };
    engine_->onFinished = [this](int serial, int result) { finishRun(serial, result); };
    engine_->onPrepared = [this] { audioPrepared(); };
    engine_->onFinish = [this] { finishWrite(); };
    // The device list belongs to the control until freeDeviceList(), so it is released only after
    // drives_ has been built from it; it may be null.
    CdrDeviceInfo* scan = engine_->scanDrives();
    scanReport_ = outside::LinesWithPrefix(errors.finish(), "aspi: ");
    drives_ = writerDrives(scan);
    if (scan)
        freeDeviceList(scan);
}

CdWriterControl::~CdWriterControl()
{
    // The running job is stopped and waited for before anything it points to goes; its events
    // are never raised.
    *alive_ = false;
    // With the sink gone, whatever the abort and the engine's end still queue reaches no host
    // object.
    events_.setSink(nullptr);
    if (run_)
        run_->abort();
    // A run still preparing has no job: its decoder thread is stopped while the window lives.
    if (run_ && !runSerial_)
        run_.reset();
    // reset() clears the pointer before it destroys the engine, so the queue's callback finds null
    // and posts nothing. Doing it here, not in the member destructors, keeps run_, events_ and the
    // layout alive for handlers that still fire.
    engine_.reset();
}

const WriterDrive* CdWriterControl::drive(SHORT index) const
{
    // With two drives, 0 and 1 give an entry, while 2 and -1 give null; the name getters turn that
    // null into an empty string.
    return index >= 0 && size_t(index) < drives_.size() ? &drives_[size_t(index)] : nullptr;
}

std::string CdWriterControl::GetDriveName(SHORT index) const
{
    return drive(index) ? drive(index)->name : std::string();
}

std::string CdWriterControl::GetDriveProduct(SHORT index) const
{
    return drive(index) ? drive(index)->product : std::string();
}

std::string CdWriterControl::GetDriveVendor(SHORT index) const
{
    return drive(index) ? drive(index)->vendor : std::string();
}

BOOL CdWriterControl::SelectDrive(SHORT index)
{
    if (index < 0 || size_t(index) >= drives_.size() || run_)
        return FALSE;
    selected_ = index;
    discState_ = CdrDriveQuery();
    // What was remembered belongs to the drive selected before and must not answer for the new
    // one.
    told_ = LastTold();
    return TRUE;
}

// Needs selected_ to be a valid index, which it does not check. The result points into members, so
// it outlasts this call, but the next call overwrites it.
CdrJobDevices* CdWriterControl::selectedDevices()
{
    recorder_ = deviceSpec(drives_[size_t(selected_)]);
    devices_.recorder = &recorder_;
    devices_.source = &recorder_;
    return &devices_;
}

// Returns a reference to discState_, which the next query overwrites. Without a selected drive the
// state is a default one, and no job is run.
const CdrDriveQuery& CdWriterControl::queryDrive()
{
    if (run_)
        return discState_;
    discState_ = CdrDriveQuery();
    if (selected_ < 0)
        return discState_;
    CdrDriveQuery query;
    CdrJob job;
    job.operation = QUERY_DRIVE;
    job.devices = selectedDevices();
    job.query = &query;
    engine_->run(&job);
    discState_ = query;
    if (query.capabilitiesKnown) {
        told_.capabilities = true;
        told_.writesCdRw = query.writesCdRw;
    }
    // Updated only when the drive was ready and really reported the rewritable flag; otherwise the
    // earlier answer stays for IsDiscRewritable() to fall back on.
    if (query.unitReady == 0 && query.discKnown && query.disc.valid.rewritable) {
        told_.disc = true;
        told_.discRewritable = query.disc.state.rewritable;
    }
    return discState_;
}

BOOL CdWriterControl::IsWritableMediaLoaded()
{
    return writableMediaLoaded(queryDrive());
}

LONG CdWriterControl::GetDiscStatus()
{
    return discStatus(queryDrive());
}

BOOL CdWriterControl::IsDiscRewritable()
{
    const CdrDriveQuery& query = queryDrive();
    // A drive that failed the look (not one without a disc) says nothing about the disc.
    if (query.unitReady == 1 || query.unitReady < 0)
        return told_.disc && told_.discRewritable;
    return discRewritable(query);
}

BOOL CdWriterControl::IsDiscIncomplete()
{
    return discIncomplete(queryDrive());
}

LONG CdWriterControl::GetFreeSpace(LONG unit)
{
    // A block is 1/75 s of audio, so both units count the same.
    return unit == 0 || unit == 1 ? clampLong(uint64_t(freeBlocks(queryDrive()))) : 0;
}

LONG CdWriterControl::GetDiscCapacity(LONG unit)
{
    if (unit != 0 && unit != 1)
        return 0;
    const CdrDriveQuery& query = queryDrive();
    if (discStatus(query) == DISC_UNKNOWN)
        return 0;
    // The blank capacity comes first, as it also holds for a disc that is already written. The
    // plain capacity is used only when the drive gave no blank one, and a negative figure counts
    // as 0.
    if (query.disc.valid.blankCapacity)
        return clampLong(uint64_t(std::max(0, query.disc.blankCapacity)));
    return query.disc.valid.capacity ? clampLong(uint64_t(std::max(0, query.disc.capacity))) : 0;
}

SHORT CdWriterControl::GetMaxWriteSpeed()
{
    const CdrDriveQuery& query = queryDrive();
    return query.capabilitiesKnown ? SHORT(query.maxWriteSpeedFactor()) : 0;
}

BOOL CdWriterControl::DriveSupports(LONG feature)
{
    if (feature != 7)
        return FALSE;
    const CdrDriveQuery& query = queryDrive();
    // A fresh answer wins over the remembered one; a drive that has never reported its
    // capabilities gives FALSE.
    return query.capabilitiesKnown ? query.writesCdRw : told_.capabilities && told_.writesCdRw;
}

BOOL CdWriterControl::AddLayoutFile(const char* discPath, const char* localFile)
{
    leftOut_.clear();
    // readingLayout_ is tested first, so a refused call never touches the model another thread may
    // be reading. The left-out list is emptied even then.
    return !readingLayout_ && layout_.addFile(text(discPath), text(localFile), &leftOut_);
}

BOOL CdWriterControl::AddLayoutTree(const char* discPath, const char* localPattern)
{
    leftOut_.clear();
    return !readingLayout_ && !text(localPattern).empty()
        && layout_.addTree(text(discPath), text(localPattern), {}, &leftOut_);
}

BOOL CdWriterControl::AddLocalRead(const char* discPath, LocalRead read, BOOL replaceImported)
{
    leftOut_.clear();
    if (readingLayout_)
        return FALSE;
    // `read` is moved from only past the check above.
    return layout_.place(text(discPath), std::move(read),
        replaceImported ? ImportedClash::Replace : ImportedClash::KeepImported, &leftOut_);
}

BOOL CdWriterControl::AddLayoutCopy(const char* discPath, LocalRead read)
{
    leftOut_.clear();
    return !readingLayout_
        && layout_.place(text(discPath), std::move(read), ImportedClash::KeepBoth, &leftOut_);
}

LONG CdWriterControl::CountImportedReplaced(const char* discPath, const LocalRead& read) const
{
    return clampLong(layout_.importedMetBy(text(discPath), read));
}

BOOL CdWriterControl::RemoveLayoutItem(const char* discPath)
{
    return !readingLayout_ && layout_.remove(text(discPath));
}

BOOL CdWriterControl::RenameLayoutFile(const char* discPath, const char* newName)
{
    return !readingLayout_ && layout_.renameFile(text(discPath), text(newName));
}

BOOL CdWriterControl::RenameLayoutFolder(const char* discPath, const char* newName)
{
    return !readingLayout_ && layout_.renameFolder(text(discPath), text(newName));
}

// Files and folders count together: 4,000 files with 1,000 folders reach the limit and go to the
// runner, while 4,999 entries are handled directly.
void CdWriterControl::workOnLayout(const std::function<void()>& work)
{
    if (layout_.fileCount() + layout_.folderCount() >= kLongWorkEntries)
        runReadingLayout(work);
    else
        work();
}

// The callers' work captures their locals by reference, so a runner must not return before the
// work has ended.
void CdWriterControl::runReadingLayout(const std::function<void()>& work)
{
    readingLayout_ = true;
    if (longWorkRunner_) {
        // The runner may hand the control's thread to the host meanwhile: that is the only
        // state the host's calls can see changed.
        const LongWorkRunner runner = longWorkRunner_;
        // Calling a copy keeps the function alive even if the host sets another runner while this
        // one is running.
        runner(work);
    } else {
        work();
    }
    readingLayout_ = false;
}

BOOL CdWriterControl::LayoutPathExists(const char* discPath) const
{
    return layout_.exists(text(discPath));
}

LONG CdWriterControl::GetLayoutFileCount() const
{
    return clampLong(layout_.fileCount());
}

LONG CdWriterControl::GetLayoutFolderCount() const
{
    return clampLong(layout_.folderCount());
}

IsoSettings CdWriterControl::isoSettings(uint32_t startBlock) const
{
    IsoSettings settings;
    settings.volumeLabel = volumeLabel_;
    settings.startBlock = startBlock;
    settings.extensions = discNames_ != FALSE;
    return settings;
}

LONG CdWriterControl::GetLayoutSize()
{
    if (layout_.empty())
        return 0;
    // The size is kept for one layout generation and one setting of the disc names, since either
    // changes the image. The generation starts at a value of all ones, so the first call measures.
    // While long work runs, the kept size is returned.
    if ((sizeGeneration_ != layout_.generation() || sizeNames_ != discNames_) && !readingLayout_) {
        uint32_t blocks = 0;
        bool measured = false;
        const IsoSettings settings = isoSettings();
        const auto work = [&] {
            IsoFailure failure;
            measured = IsoImageStream::measure(layout_.root(), settings, &blocks, &failure);
        };
        workOnLayout(work);
        if (measured)
            sizeBlocks_ = clampLong(blocks);
        sizeGeneration_ = layout_.generation();
        sizeNames_ = discNames_;
    }
    return sizeBlocks_;
}

BOOL CdWriterControl::ListLayoutFolder(const char* discPath)
{
    std::vector<LayoutEntry> entries;
    if (!layout_.list(text(discPath), &entries))
        return FALSE;
    // This copy of the pointer outlives the control. The destructor sets the flag to false, so the
    // loop stops before it reads a member of a destroyed object.
    const std::shared_ptr<bool> alive = alive_;
    for (const LayoutEntry& entry : entries) {
        if (!*alive)
            break;
        if (onLayoutEntryListed)
            onLayoutEntryListed(entry);
    }
    return TRUE;
}

BOOL CdWriterControl::CreateIsoImage(const char* isoFile)
{
    isoFailure_ = {};
    if (layout_.empty() || text(isoFile).empty() || readingLayout_)
        return FALSE;
    const IsoSettings settings = isoSettings();
    // The path and settings are copied first, because the host may change the control's properties
    // while the runner has its thread.
    const std::string file(text(isoFile));
    IsoFailure failure;
    bool written = false;
    runReadingLayout([&] { written = writeIsoFile(layout_.root(), settings, file, &failure); });
    isoFailure_ = failure;
    return written ? TRUE : FALSE;
}

LONG CdWriterControl::GetTotalTime() const
{
    return clampLong(tracks_.totalSectors());
}

BOOL CdWriterControl::RemoveTrack(SHORT position)
{
    return !editingTracks_ && tracks_.remove(position);
}

// The reason for a refusal is kept only when the list itself rejects the file; an empty path or a
// running edit leaves it empty.
BOOL CdWriterControl::InsertTrack(const char* file, SHORT position)
{
    trackRefusal_.clear();
    if (text(file).empty() || editingTracks_)
        return FALSE;
    const std::string path(text(file));
    audio::AudioError why;
    if (tracks_.insert(path, position, &why))
        return TRUE;
    trackRefusal_ = trackRefusalReason(path, why);
    return FALSE;
}

BOOL CdWriterControl::InsertTracks(const std::function<void(TrackInsertion&)>& edit)
{
    if (editingTracks_)
        return FALSE;
    editingTracks_ = true;
    TrackInsertion insertion(tracks_);
    const auto work = [&] { edit(insertion); };
    if (longWorkRunner_) {
        // The runner hands the control's thread to the host meanwhile.
        const LongWorkRunner runner = longWorkRunner_;
        runner(work);
    } else {
        work();
    }
    // The edited copy replaces the whole list, so a change made to the old one meanwhile would be
    // lost. The flag is therefore cleared only after this.
    tracks_ = insertion.take();
    editingTracks_ = false;
    return TRUE;
}

LONG CdWriterControl::GetTrackDamage(SHORT position) const
{
    // Positions start at 1: with three tracks, 1 to 3 read elements 0 to 2, and 0 or 4 gives 0.
    if (position < 1 || position > tracks_.count())
        return 0;
    return LONG(tracks_.tracks()[size_t(position - 1)].damage);
}

void CdWriterControl::ListTracks()
{
    std::vector<TrackListing> listing = tracks_.listing();
    const std::shared_ptr<bool> alive = alive_;
    for (const TrackListing& track : listing) {
        if (!*alive)
            break;
        if (onTrackListed)
            onTrackListed(track);
    }
}

LONG CdWriterControl::ConvertToBytes(LONG amount, LONG unit) const
{
    // The namespace is needed: the bare name would find this method and call it again without end.
    return writer::ConvertToBytes(amount, unit);
}

std::string CdWriterControl::FormatTime(LONG sectors) const
{
    return writer::FormatTime(sectors);
}

BOOL CdWriterControl::PrepareWrite(BOOL prepare)
{
    prepared_ = prepare ? TRUE : FALSE;
    return TRUE;
}

} // namespace writer
