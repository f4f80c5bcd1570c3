// The control's operations on the drive: writes, the ISO file burn, abort and erase.
#include "writer/CdWriterControl.h"

#include "engine/drivers/DriverOptions.h"
#include "platform/outside/LocalFiles.h"
#include "writer/drive/DiscState.h"
#include "writer/drive/WriterEngine.h"
#include "writer/layout/DiscPath.h"
#include "writer/layout/LocalSource.h"
#include "writer/write/AudioToc.h"
#include "writer/write/ErrorCodes.h"
#include "writer/write/LocalFileSource.h"
#include "writer/write/WriteRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace writer
{

namespace
{

constexpr long kErrorNoDisc = 1033;
constexpr long kErrorDiscClosed = 1032;

// The first local file of the tree that is gone or cannot be opened (`kind` 0) or whose content
// is no longer as it was added (1, with `reason`), or null.
const LayoutNode* failingSource(const LayoutNode& node, long* kind, std::string* reason)
{
    if (!node.folder) {
        if (node.imported())
            return nullptr;
        std::unique_ptr<outside::LocalFileInput> input
            = outside::LocalFileInput::open(node.localPath, nullptr);
        const outside::LocalFileFacts facts = input ? input->facts() : outside::LocalFileFacts();
        if (facts.kind != outside::LocalKind::Regular) {
            *kind = 0;
            return &node;
        }
        if (!sameSource(node, facts)) {
            *kind = 1;
            *reason = changedAfterAddedText(node.localPath);
            return &node;
        }
        return nullptr;
    }
    for (const auto& child : node.children)
        if (const LayoutNode* failing = failingSource(*child, kind, reason))
            return failing;
    return nullptr;
}

// The layout path of the first imported file of the tree (`files`), or entry, or empty.
std::string firstImported(const LayoutNode& node, const std::string& path, bool files)
{
    for (const auto& child : node.children) {
        const std::string at = childDiscPath(path, child->name);
        if (child->imported() && (!files || !child->folder))
            return at;
        if (const std::string found = firstImported(*child, at, files); !found.empty())
            return found;
    }
    return {};
}

// Why a disc of this state cannot take a session of `blocks` blocks, or 0.
long refusal(const CdrDriveQuery& query, long blocks)
{
    const DiscStatus status = discStatus(query);
    if (status == DISC_CLOSED)
        return kErrorDiscClosed;
    if (status == DISC_UNKNOWN)
        return query.noDisc ? kErrorNoDisc : 1002;
    return blocks > freeBlocks(query) ? kErrorPastEnd : 0;
}

} // namespace

BOOL CdWriterControl::StartWrite()
{
    refused_ = {};
    if (run_ || selected_ < 0)
        return FALSE;
    if (writeMode_ == 1)
        return startDataWrite();
    if (writeMode_ == 0)
        return startAudioWrite();
    return FALSE;
}

BOOL CdWriterControl::startAudioWrite()
{
    if (tracks_.count() == 0 || editingTracks_)
        return FALSE;
    const CdrDriveQuery& query = queryDrive();
    const DiscStatus status = discStatus(query);
    // An audio disc is written whole, onto a blank disc. The first track's pre-gap lies before
    // block 0, so the list fits when it ends by the last lead-out start: the free time shown.
    long code = 0;
    if (status == DISC_UNKNOWN)
        code = query.noDisc ? kErrorNoDisc : 1002;
    else if (status != DISC_EMPTY)
        code = kErrorDiscClosed;
    else if (long(tracks_.totalSectors()) > freeBlocks(query))
        code = kErrorPastEnd;
    events_.push({ WriterEventId::WritePreparing });
    if (code) {
        events_.push({ WriterEventId::WriteError, 0, code });
        return TRUE;
    }
    run_ = std::make_unique<WriteRun>(WriteRun::Kind::Audio, drives_[size_t(selected_)], events_);
    run_->closeDisc = true;
    if (!albumTitle_.empty()) {
        run_->text.album = albumTitle_;
        for (const TrackListing& track : tracks_.listing())
            run_->text.titles.push_back(trackTitle(track.path));
    }
    runSerial_ = 0;
    WriterEngine* engine = engine_.get();
    run_->audio = std::make_unique<AudioWorker>(tracks_.tracks(), [engine] { engine->postPrepared(); });
    return TRUE;
}

void CdWriterControl::audioPrepared()
{
    if (!run_ || !run_->audio || runSerial_)
        return;
    const PrepareResult result = run_->audio->result();
    if (result == PrepareResult::Done && !run_->aborted()) {
        buildAudioToc(run_->audio->preparation(), run_->text, run_->toc, run_->trackBlocks);
        postWrite();
        return;
    }
    std::unique_ptr<WriteRun> run = std::move(run_);
    discState_ = CdrDriveQuery();
    if (run->aborted() || result == PrepareResult::Cancelled) {
        events_.push({ WriterEventId::WriteCancelled });
        return;
    }
    run->preparationFailed();
}

BOOL CdWriterControl::startDataWrite()
{
    if (layout_.empty() || readingLayout_)
        return FALSE;
    // A large layout's files are checked and its image's tree built through the long-work
    // runner, from a snapshot of the layout.
    std::unique_ptr<LayoutNode> snapshot;
    const LayoutNode* failing = nullptr;
    long kind = 0;
    std::string reason;
    workOnLayout([&] {
        snapshot = layout_.root().clone();
        failing = failingSource(*snapshot, &kind, &reason);
    });
    if (failing) {
        refuseFile(kind, failing->localPath, reason);
        return FALSE;
    }
    // The host's runner handles the window's messages meanwhile: nothing may have started.
    ImportedSession imported;
    if (run_ || !importedSourcesPresent(&imported))
        return FALSE;
    const CdrDriveQuery& query = queryDrive();
    const bool appendable = discStatus(query) == DISC_APPENDABLE;
    const IsoSettings settings = isoSettings(appendable ? uint32_t(query.disc.thisSessionLba) : 0);
    IsoFailure failure;
    std::unique_ptr<IsoImageStream> stream;
    workOnLayout([&] {
        stream = IsoImageStream::start(
            *snapshot, settings, &failure, imported.image ? &imported.image : nullptr);
    });
    if (run_)
        return FALSE;
    if (!stream) {
        if (!failure.file.empty()) {
            const bool missing = failure.kind == IsoFailure::Kind::SourceMissing;
            refuseFile(missing ? 0 : 1, failure.file, missing ? std::string() : failure.message);
        }
        return FALSE;
    }
    auto run = std::make_unique<WriteRun>(WriteRun::Kind::Data, drives_[size_t(selected_)], events_);
    run->image = std::make_shared<IsoBlockSource>(std::move(stream));
    const long blocks = long(run->image->blockCount());
    // An open session, or one after a session written that way, is written as XA.
    const bool xa = !closeDisc_ || (appendable && query.disc.diskTocType == 0x20);
    const TrackData::Mode mode = xa ? TrackData::MODE2_FORM1 : TrackData::MODE1;
    run->toc.setDiscType(xa ? Toc::CD_ROM_XA : Toc::CD_ROM);
    ::Track track(mode, TrackData::SUBCHAN_NONE);
    track.appendPiece(
        TrackData::streamed(mode, TrackData::SUBCHAN_NONE, run->image, uint64_t(blocks) * kIsoBlockSize));
    run->toc.appendTrack(&track);
    run->trackBlocks = { blocks };
    run->closeDisc = closeDisc_ != FALSE;
    run->job.multiSession = closeDisc_ ? 0 : 1;
    return startRun(std::move(run), refusal(query, blocks));
}

bool CdWriterControl::importedSourcesPresent(ImportedSession* session)
{
    if (!layout_.hasImported())
        return true;
    // Over imported entries the disc must still end with the session they came from: a closed
    // or another disc cannot take them, and erasing it would lose their data.
    CdrDriveQuery seen;
    std::string why;
    if (importLast(session, &seen, &why) && session->identity == importedIdentity_)
        return true;
    std::string name = firstImported(layout_.root(), "\\", true);
    if (name.empty())
        name = firstImported(layout_.root(), "\\", false);
    refuseFile(0, name);
    return false;
}

void CdWriterControl::refuseFile(long kind, const std::string& file, const std::string& reason)
{
    refused_ = { kind, file, reason };
    events_.push({ WriterEventId::FileError, kind, 0, 0, file, reason });
}

BOOL CdWriterControl::CheckLayoutSources()
{
    refused_ = {};
    if (readingLayout_)
        return FALSE;
    long kind = 0;
    std::string reason;
    const LayoutNode* failing = nullptr;
    workOnLayout([&] { failing = failingSource(layout_.root(), &kind, &reason); });
    if (failing) {
        refuseFile(kind, failing->localPath, reason);
        return FALSE;
    }
    ImportedSession imported;
    return importedSourcesPresent(&imported) ? TRUE : FALSE;
}

BOOL CdWriterControl::WriteIsoImage(const char* isoFile)
{
    if (run_ || selected_ < 0 || !isoFile || !*isoFile)
        return FALSE;
    std::error_code error;
    const std::filesystem::path path(isoFile);
    if (!std::filesystem::is_regular_file(path, error))
        return FALSE;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size % kIsoBlockSize || size < 17 * kIsoBlockSize
        || size > TrackData::kMaxFileSize)
        return FALSE;
    char magic[6] = {};
    if (FILE* f = std::fopen(isoFile, "rb")) {
        const bool read = std::fseek(f, 16 * kIsoBlockSize, SEEK_SET) == 0 && std::fread(magic, 1, 6, f) == 6;
        std::fclose(f);
        if (!read)
            return FALSE;
    }
    if (std::string(magic + 1, 5) != "CD001")
        return FALSE;
    // The file is read while the disc is written, held to what it is now.
    const outside::LocalFileFacts seen = outside::ExamineLocalPath(isoFile);
    if (seen.kind != outside::LocalKind::Regular || seen.size != size)
        return FALSE;
    const CdrDriveQuery& query = queryDrive();
    // An image is built for block 0: only a blank disc takes it. A disc that cannot take it
    // ends the write as a layout's does, with the reason.
    const DiscStatus status = discStatus(query);
    const long blocks = long(size / kIsoBlockSize);
    const long code = status == DISC_UNKNOWN ? (query.noDisc ? kErrorNoDisc : 1002)
        : status != DISC_EMPTY               ? kErrorDiscClosed
        : std::max(blocks, long(kMinDataTrackBlocks)) > freeBlocks(query) ? kErrorPastEnd
                                                                          : 0;
    auto run = std::make_unique<WriteRun>(WriteRun::Kind::Data, drives_[size_t(selected_)], events_);
    const bool xa = !closeDisc_;
    const TrackData::Mode mode = xa ? TrackData::MODE2_FORM1 : TrackData::MODE1;
    run->toc.setDiscType(xa ? Toc::CD_ROM_XA : Toc::CD_ROM);
    ::Track track(mode, TrackData::SUBCHAN_NONE);
    track.appendPiece(TrackData::streamed(
        mode, TrackData::SUBCHAN_NONE, std::make_shared<LocalFileSource>(isoFile, seen), size));
    // The shortest data track a disc takes.
    if (blocks < long(kMinDataTrackBlocks))
        track.appendPiece(
            TrackData(mode, TrackData::SUBCHAN_NONE, uint64_t(kMinDataTrackBlocks - blocks) * kIsoBlockSize));
    run->toc.appendTrack(&track);
    run->trackBlocks = { std::max(blocks, long(kMinDataTrackBlocks)) };
    run->closeDisc = closeDisc_ != FALSE;
    run->job.multiSession = closeDisc_ ? 0 : 1;
    return startRun(std::move(run), code);
}

BOOL CdWriterControl::startRun(std::unique_ptr<WriteRun> run, long code)
{
    events_.push({ WriterEventId::WritePreparing });
    if (code) {
        events_.push({ WriterEventId::WriteError, 0, code });
        return TRUE;
    }
    run_ = std::move(run);
    postWrite();
    return TRUE;
}

void CdWriterControl::postWrite()
{
    CdrJob& job = run_->job;
    job.operation = WRITE;
    job.toc = &run_->toc;
    job.simulate = testWrite_ ? 1 : 0;
    job.speed = writeSpeed_;
    if (!burnProof_)
        job.devices->recorder->driverOptions |= OPT_MMC_NO_BURNPROOF;
    if (!run_->text.album.empty())
        job.devices->recorder->driverOptions |= OPT_MMC_CD_TEXT;
    runSerial_ = engine_->post(&job);
}

void CdWriterControl::finishRun(int serial, int result)
{
    // A job ending while the control goes raises nothing and starts nothing.
    if (!run_ || serial != runSerial_ || !*alive_)
        return;
    // Finishing by itself runs a job: after this report of the end, which holds the engine.
    if (result == 0 && !run_->aborted() && run_->kind() != WriteRun::Kind::Erase && finishByItself_) {
        runSerial_ = -1;
        engine_->postFinish();
        return;
    }
    endRun(result);
}

void CdWriterControl::finishWrite()
{
    if (!run_ || runSerial_ != -1)
        return;
    const bool aborted = run_->aborted();
    std::unique_ptr<WriteRun> run = std::move(run_);
    if (!aborted)
        FinishAfterWrite();
    run->finish(0);
}

void CdWriterControl::endRun(int result)
{
    std::unique_ptr<WriteRun> run = std::move(run_);
    discState_ = CdrDriveQuery();
    run->finish(result);
}

BOOL CdWriterControl::AbortWrite()
{
    if (!run_ || run_->kind() == WriteRun::Kind::Erase)
        return FALSE;
    run_->abort();
    return TRUE;
}

BOOL CdWriterControl::FinishAfterWrite()
{
    if (run_ || selected_ < 0)
        return FALSE;
    discState_ = CdrDriveQuery();
    CdrJob job;
    job.operation = UNLOCK;
    job.devices = selectedDevices();
    return engine_->run(&job) == 0;
}

BOOL CdWriterControl::EraseDisc(BOOL quick)
{
    if (run_ || selected_ < 0 || !IsDiscRewritable() || !DriveSupports(7))
        return FALSE;
    auto run = std::make_unique<WriteRun>(WriteRun::Kind::Erase, drives_[size_t(selected_)], events_);
    run->job.operation = BLANK;
    run->job.blankMode = quick ? 1 : 0;
    run->job.speed = writeSpeed_;
    run_ = std::move(run);
    runSerial_ = engine_->post(&run_->job);
    return TRUE;
}

} // namespace writer
