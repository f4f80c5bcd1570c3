#pragma once
// The CD-writer control object behind the burners' CCDWriterXP wrapper: one C++ call for each
// of the control's properties and methods, under the names the burners use. This part holds
// what works without a drive: the write properties, the data layout with its ISO images, the
// audio track list and the unit conversions. The drive, the writes, the erase and the session
// import join it with the engine's additions; the events other than the two listings are raised
// by the hosting layer from the engine's reports (writer/README.md).
#include "engine/jobs/DriveQuery.h"
#include "platform/win/wintypes.h"
#include "writer/TrackInsertion.h"
#include "writer/drive/DriveList.h"
#include "writer/events/EventQueue.h"
#include "writer/iso/IsoImage.h"
#include "writer/iso/SessionImport.h"
#include "writer/layout/LayoutModel.h"
#include "writer/tracks/TrackList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace writer
{

class WriterEngine;
class WriteRun;

// Runs `work` and returns once it is done; the host may run it on a thread of its own while it
// keeps its windows alive. The work reads the layout and changes nothing of the control.
using LongWorkRunner = std::function<void(const std::function<void()>& work)>;

class CdWriterControl
{
public:
    CdWriterControl();
    ~CdWriterControl();

    // Write properties. WriteMode 0 writes the track list as an audio disc, 1 the layout as a
    // data session. BoolOption2: finish the write by itself; 3: test write; 5: burn-proof;
    // 6: kept, no effect; 9: Joliet and Rock Ridge names.
    BOOL GetBoolOption2() const { return finishByItself_; }
    void SetBoolOption2(BOOL on) { finishByItself_ = on ? TRUE : FALSE; }
    BOOL GetBoolOption3() const { return testWrite_; }
    void SetBoolOption3(BOOL on) { testWrite_ = on ? TRUE : FALSE; }
    BOOL GetCloseDisc() const { return closeDisc_; }
    void SetCloseDisc(BOOL on) { closeDisc_ = on ? TRUE : FALSE; }
    BOOL GetBoolOption5() const { return burnProof_; }
    void SetBoolOption5(BOOL on) { burnProof_ = on ? TRUE : FALSE; }
    BOOL GetBoolOption6() const { return option6_; }
    void SetBoolOption6(BOOL on) { option6_ = on ? TRUE : FALSE; }
    LONG GetWriteMode() const { return writeMode_; }
    void SetWriteMode(LONG mode) { writeMode_ = mode; }
    BOOL GetBoolOption9() const { return discNames_; }
    void SetBoolOption9(BOOL on) { discNames_ = on ? TRUE : FALSE; }
    const std::string& GetVolumeLabel() const { return volumeLabel_; }
    void SetVolumeLabel(const std::string& label) { volumeLabel_ = label; }
    const std::string& GetTextOption16() const { return albumTitle_; }
    void SetTextOption16(const std::string& title) { albumTitle_ = title; }

    // The recorders found when the control was made (drives with a write driver), by index.
    SHORT GetDriveCount() const { return SHORT(drives_.size()); }
    std::string GetDriveName(SHORT index) const;
    std::string GetDriveProduct(SHORT index) const;
    std::string GetDriveVendor(SHORT index) const;
    // FALSE for a bad index or while an operation runs (the selection stays: a write goes to
    // the drive that was erased). Forgets the disc state seen before.
    BOOL SelectDrive(SHORT index);
    LONG GetSelectedDrive() const { return selected_; }

    // Quick looks at the selected recorder: one TEST UNIT READY and the disc information when
    // the control is idle, the state seen at the start of the running operation otherwise.
    BOOL IsWritableMediaLoaded();
    // 0 empty, 1 appendable, 2 closed, 3 no disc or not known.
    LONG GetDiscStatus();
    // When the drive cannot be asked (it fails every command), the disc it held last.
    BOOL IsDiscRewritable();
    // The disc's last session was left unfinished by a failed write: it takes nothing more
    // (GetDiscStatus says 2) until a CD-RW is erased.
    BOOL IsDiscIncomplete();
    // Unit 1: blocks left on the disc; unit 0: the same in 1/75 s.
    LONG GetFreeSpace(LONG unit);
    // What the disc holds once blank (a closed CD-RW after an erase), in the units of
    // GetFreeSpace; 0 when not known.
    LONG GetDiscCapacity(LONG unit);
    // The highest write speed factor, 0 when not known.
    SHORT GetMaxWriteSpeed();
    // Feature 7: the drive writes CD-RW discs, as it said the last time it could be asked (its
    // capabilities do not change when it fails a command). Nothing else is supported.
    BOOL DriveSupports(LONG feature);
    void SetWriteSpeed(LONG speed) { writeSpeed_ = speed; }

    // Starts writing (WriteMode 1: the layout as one data session; 0: the track list as an
    // audio disc) and returns once the write is under way; the outcome arrives as events. FALSE
    // when busy, without a drive, with nothing to write or a local file gone (FileError 0
    // follows). A large layout's files are checked and its image's tree built through the
    // long-work runner.
    BOOL StartWrite();
    // Whether the layout's local files are all there, readable and as they were added (size,
    // identity, modification time, and a change time moved only with its attributes): FALSE with FileError
    // (0 gone or unreadable, 1 changed, with the reason "<file> changed after it was added; add it again")
    // naming the first that is not. Entries imported from a disc need the disc in the drive to still end with
    // their session, open: else FALSE with FileError 0 naming the first of them by its layout path. The drive
    // is read, nothing on it is changed. A large layout's files are checked through the long-work runner.
    BOOL CheckLayoutSources();
    // Writes an ISO file to a blank disc as its data track. FALSE (nothing raised) when busy,
    // without a drive, or for a file that is not an ISO 9660 image; a disc that cannot take it
    // gives WritePreparing and WriteError (1021 too large, 1032 not blank, 1033 no disc). The
    // file is read as it is written: rewritten or replaced meanwhile, the write ends with
    // FileError 1 naming it and WriteError.
    BOOL WriteIsoImage(const char* isoFile);
    // Stops the running write; it then ends with WriteCancelled.
    BOOL AbortWrite();
    // After a write: forgets the disc state seen during it and unlocks the drive's tray (in
    // case the write could not). FALSE while busy or without a drive.
    BOOL FinishAfterWrite();
    // Erases a CD-RW (quick: the minimal erase); EraseComplete or WriteError follows.
    BOOL EraseDisc(BOOL quick);
    bool busy() const { return run_ != nullptr; }

    // Where the queued events are raised (null: dropped).
    void setEventSink(WriterEventSink* sink) { events_.setSink(sink); }

    // The data layout. A null or empty local file makes a folder. Refused while long work reads
    // the layout (CreateIsoImage, GetLayoutSize through the host's runner).
    BOOL AddLayoutFile(const char* discPath, const char* localFile);
    BOOL AddLayoutTree(const char* discPath, const char* localPattern);
    // The local path read beforehand (readLocalPath, on any thread) put at `discPath`. A file
    // imported from the disc met under its name gives its place to the local file when
    // `replaceImported`, else it stays and the local file is not added.
    BOOL AddLocalRead(const char* discPath, LocalRead read, BOOL replaceImported);
    // The tree of a copy of layout entries read beforehand (LayoutCopy::read, on any thread) put
    // at its target, as AddLayoutFile puts each file: one that meets another entry (an imported
    // file too) gets a name of its own, the same local file refreshes its entry.
    BOOL AddLayoutCopy(const char* discPath, LocalRead read);
    // How many files imported from the disc AddLocalRead would meet under their own names.
    LONG CountImportedReplaced(const char* discPath, const LocalRead& read) const;
    // What the last AddLayoutFile, AddLayoutTree or AddLocalRead left out, and why.
    const LeftOutList& lastLeftOut() const { return leftOut_; }
    BOOL RemoveLayoutItem(const char* discPath);
    BOOL RenameLayoutFile(const char* discPath, const char* newName);
    BOOL RenameLayoutFolder(const char* discPath, const char* newName);
    BOOL LayoutPathExists(const char* discPath) const;
    LONG GetLayoutFileCount() const;
    LONG GetLayoutFolderCount() const;
    // Blocks the layout's session takes (padding included); 0 for an empty layout. Worked out
    // by libisofs once per change of the layout, through the long-work runner for a large one;
    // asked again while that runs, the size before the change.
    LONG GetLayoutSize();
    // Calls onLayoutEntryListed for each entry of the folder, from a copy of its entries, so the
    // handler may change the layout and list again.
    BOOL ListLayoutFolder(const char* discPath);
    // The layout as an ISO file, made through the long-work runner; returns when the file is
    // complete. FALSE for an empty layout, one holding imported entries, while other long work
    // runs, or any failure (lastIsoFailure() says which).
    BOOL CreateIsoImage(const char* isoFile);
    // Where long work that reads the layout runs (none: in the call). The host keeps the
    // control alive until the runner returns.
    void setLongWorkRunner(LongWorkRunner runner) { longWorkRunner_ = std::move(runner); }
    // Long work runs: the layout is being read and takes no change.
    bool readingLayout() const { return readingLayout_; }

    // The track list; positions are 1-based.
    SHORT GetTrackCount() const { return SHORT(tracks_.count()); }
    // The list's length in 1/75 s, each track in whole sectors and at least 4 s.
    LONG GetTotalTime() const;
    BOOL RemoveTrack(SHORT position);
    BOOL InsertTrack(const char* file, SHORT position);
    // What the person adding it is told about the file the last InsertTrack refused, when it is
    // known ("the file is an MP3", "it is a folder"; trackRefusalReason); empty otherwise.
    const std::string& lastTrackRefusal() const { return trackRefusal_; }
    // Inserts many tracks in one piece of long work: `edit` gets a copy of the list, whose
    // insertions open the files, through the long-work runner (so on another thread), and the
    // copy takes the list's place when it returns. Meanwhile the list takes no other change.
    // FALSE (nothing done) while another such edit runs.
    BOOL InsertTracks(const std::function<void(TrackInsertion&)>& edit);
    // What is wrong with the MP3 at `position` that still decodes: kTrackDamagedFrames (frames
    // lost to damage), kTrackCutShort (the file ends early); 0 for a sound file or position.
    LONG GetTrackDamage(SHORT position) const;
    // Calls onTrackListed for each track, from a copy of the list.
    void ListTracks();

    LONG ConvertToBytes(LONG amount, LONG unit) const;
    std::string FormatTime(LONG sectors) const;
    // Records the intent only: nothing is decoded, made or sent to a drive before StartWrite.
    BOOL PrepareWrite(BOOL prepare);
    BOOL GetPrepared() const { return prepared_; }
    // Puts the disc's last session in place of the layout, for a new session over it. FALSE
    // (the layout unchanged) unless the disc is appendable and its last session holds an
    // ISO 9660 tree.
    BOOL ImportLastSession(BOOL import);

    // The two events raised during a call (LayoutEntryListed, TrackListed). A handler may
    // destroy the control: the listing then stops.
    std::function<void(const LayoutEntry&)> onLayoutEntryListed;
    std::function<void(const TrackListing&)> onTrackListed;

    const LayoutModel& layout() const { return layout_; }
    const TrackList& tracks() const { return tracks_; }
    const IsoFailure& lastIsoFailure() const { return isoFailure_; }
    // Why the last ImportLastSession gave FALSE ("the disc is blank", "the session's folders
    // loop ..."); empty after one that worked.
    const std::string& lastImportFailure() const { return importFailure_; }
    // What the drive scan said about drives it left out (the ASPI layer's reasons, one a
    // line: a drive another program holds, an image that cannot be made); empty when nothing.
    const std::string& driveScanReport() const { return scanReport_; }
    // The local file (or imported entry) the last StartWrite or CheckLayoutSources refused,
    // with the kind of the FileError it queued for it; kind -1 when it refused none.
    struct RefusedFile {
        long kind = -1;
        std::string file;
        std::string reason; // as the FileError's reason
    };
    const RefusedFile& lastRefusedFile() const { return refused_; }
    // The image settings a data write or an ISO file uses, for a session at `startBlock`.
    IsoSettings isoSettings(uint32_t startBlock = 0) const;

private:
    // Runs `work` through the long-work runner, the layout held unchanged meanwhile.
    void runReadingLayout(const std::function<void()>& work);
    // The same for a large layout; a small one's work is done in the call.
    void workOnLayout(const std::function<void()>& work);
    // The job devices naming the selected recorder (there must be one).
    CdrJobDevices* selectedDevices();
    // The last look at the recorder: a fresh one when idle.
    const CdrDriveQuery& queryDrive();
    // Drive `index`, or null.
    const WriterDrive* drive(SHORT index) const;
    BOOL startDataWrite();
    // Reads the disc's last session on the engine thread; `seen` gets the disc's state, `why`
    // the reason when it gives false.
    bool importLast(ImportedSession* session, CdrDriveQuery* seen, std::string* why);
    // Queues FileError(kind, file) for a refused start and keeps it as lastRefusedFile().
    void refuseFile(long kind, const std::string& file, const std::string& reason = {});
    // Whether the layout's imported entries (if any) can still be written: the disc ends with
    // their session, open; `session` gets it read again. Otherwise FileError 0 names the first.
    bool importedSourcesPresent(ImportedSession* session);
    BOOL startAudioWrite();
    // The audio preparation ended: the write starts, or the run ends.
    void audioPrepared();
    // Posts the run's WRITE job.
    void postWrite();
    // Queues WritePreparing and starts the run, or ends it at once with WriteError(`code`).
    BOOL startRun(std::unique_ptr<WriteRun> run, long code);
    void finishRun(int serial, int result);
    // A write that ended well, finished by the control itself (BoolOption2).
    void finishWrite();
    // The run ends with `result`: its closing events are queued.
    void endRun(int result);

    std::unique_ptr<WriterEngine> engine_;
    EventQueue events_;
    std::unique_ptr<WriteRun> run_;
    int runSerial_ = 0;
    std::vector<WriterDrive> drives_;
    LONG selected_ = -1;
    CdrDeviceSpec recorder_;
    CdrJobDevices devices_;
    CdrDriveQuery discState_;
    // What the selected drive said the last time it could answer: its CD-RW writing, and
    // whether the disc it held was rewritable.
    struct LastTold {
        bool capabilities = false;
        bool writesCdRw = false;
        bool disc = false;
        bool discRewritable = false;
    } told_;
    LONG writeSpeed_ = 0;

    LayoutModel layout_;
    LeftOutList leftOut_;
    LongWorkRunner longWorkRunner_;
    bool readingLayout_ = false;
    TrackList tracks_;
    // InsertTracks runs: the list takes no other change.
    bool editingTracks_ = false;
    IsoFailure isoFailure_;
    std::string importFailure_;
    std::string trackRefusal_;
    std::string scanReport_;
    RefusedFile refused_;
    // The session the layout's imported entries come from.
    SessionIdentity importedIdentity_;
    // GetLayoutSize's answer and the state of the layout it belongs to.
    LONG sizeBlocks_ = 0;
    uint64_t sizeGeneration_ = ~0ull;
    BOOL sizeNames_ = TRUE;

    BOOL finishByItself_ = FALSE;
    BOOL testWrite_ = FALSE;
    BOOL closeDisc_ = TRUE;
    BOOL burnProof_ = TRUE;
    BOOL option6_ = FALSE;
    LONG writeMode_ = 1;
    BOOL discNames_ = TRUE;
    std::string volumeLabel_ = "New Disk";
    std::string albumTitle_;
    BOOL prepared_ = FALSE;
    // Cleared when the control goes, for the listings' loops.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace writer
