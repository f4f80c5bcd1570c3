#pragma once
// CCDWriterXP: the burners' wrapper of the hosted writer control. Bound to a dialog item of
// class `writer::kWriterControlClassId` with DDX_Control (or made with Create and that class
// name); each member calls the control object of its window directly. Without a window every
// call does nothing and answers FALSE, 0 or "".
#include "platform/mfc/afxdisp.h"
#include "writer/hosted/WriterHost.h"

class CCDWriterXP : public CWnd
{
public:
    // Registers the control's factory, so dialogs made after this can host it.
    CCDWriterXP();

    // Write properties.
    BOOL GetBoolOption2() const;
    void SetBoolOption2(BOOL value);
    BOOL GetBoolOption3() const;
    void SetBoolOption3(BOOL value);
    BOOL GetCloseDisc() const;
    void SetCloseDisc(BOOL value);
    BOOL GetBoolOption5() const;
    void SetBoolOption5(BOOL value);
    BOOL GetBoolOption6() const;
    void SetBoolOption6(BOOL value);
    long GetWriteMode() const;
    void SetWriteMode(long value);
    BOOL GetBoolOption9() const;
    void SetBoolOption9(BOOL value);
    CString GetVolumeLabel() const;
    void SetVolumeLabel(LPCTSTR value);
    CString GetTextOption16() const;
    void SetTextOption16(LPCTSTR value);

    // Drives.
    short GetDriveCount();
    CString GetDriveName(short index);
    CString GetDriveProduct(short index);
    CString GetDriveVendor(short index);
    BOOL SelectDrive(short index);
    short GetMaxWriteSpeed();
    BOOL SetWriteSpeed(short speed);
    BOOL DriveSupports(long feature);

    // The disc.
    BOOL IsWritableMediaLoaded();
    long GetDiscStatus();
    BOOL IsDiscRewritable();
    // The disc's last session was left unfinished by a failed write.
    BOOL IsDiscIncomplete();
    long GetFreeSpace(long unit);
    // What the disc holds once blank (a closed CD-RW after an erase); 0 when not known.
    long GetDiscCapacity(long unit);

    // Writing and erasing; the outcome arrives as events.
    BOOL PrepareWrite(BOOL prepare);
    // The layout's local files are all there and as added; FALSE raises FileError.
    BOOL CheckLayoutSources();
    BOOL StartWrite();
    void AbortWrite();
    BOOL FinishAfterWrite();
    BOOL EraseDisc(BOOL quick);
    BOOL CreateIsoImage(LPCTSTR isoFile);
    BOOL WriteIsoImage(LPCTSTR isoFile);
    BOOL ImportLastSession(BOOL import);

    // Reasons the control has for what failed (empty when it gave none): the drive scan's
    // words on drives it left out, the last CreateIsoImage's and ImportLastSession's failure.
    CString GetDriveScanReport() const;
    CString GetLastIsoFailure() const;
    CString GetLastImportFailure() const;
    // The local file the last StartWrite or CheckLayoutSources refused, with the kind of the
    // FileError queued for it; -1 (the file left alone) when it refused none.
    long GetRefusedFile(CString* file, CString* reason = nullptr) const;
    // During a FileError or WriteError handler: what the control can say of that failure beyond
    // its numbers ("<file> changed after it was added; add it again", "The drive reports:
    // Medium Error, write error (3/0C/00)."); empty when it has nothing more.
    CString GetEventReason() const;
    // The layout holds entries imported from the disc's last session.
    BOOL HasImportedEntries() const;

    // The data layout. A null or empty local file makes a folder.
    long GetLayoutSize();
    long GetLayoutFileCount();
    long GetLayoutFolderCount();
    BOOL LayoutPathExists(LPCTSTR discPath);
    BOOL AddLayoutFile(LPCTSTR discPath, LPCTSTR localFile);
    BOOL AddLayoutTree(LPCTSTR discPath, LPCTSTR localPattern);
    BOOL RemoveLayoutItem(LPCTSTR discPath);
    BOOL RenameLayoutFile(LPCTSTR discPath, LPCTSTR newName);
    BOOL RenameLayoutFolder(LPCTSTR discPath, LPCTSTR newName);
    // Raises LayoutEntryListed for each entry during the call.
    BOOL ListLayoutFolder(LPCTSTR discPath);

    // Adding in two steps, so that the reading can leave the window's thread: a local file or
    // folder read for `discPath` (on any thread, touching no layout), then put there. Files
    // imported from the disc met under their names give their place to the local files when
    // `replaceImported`, else they stay and those local files are not added.
    static writer::LocalRead ReadLocalPath(LPCTSTR discPath, LPCTSTR localPath);
    long CountImportedReplaced(LPCTSTR discPath, const writer::LocalRead& read);
    BOOL AddLocalRead(LPCTSTR discPath, writer::LocalRead read, BOOL replaceImported);
    // A copy of layout entries read beforehand (writer::LayoutCopy::read, on any thread) put at
    // its target; names that meet get names of their own.
    BOOL AddLayoutCopy(LPCTSTR discPath, writer::LocalRead read);
    // What the last add (AddLayoutFile, AddLayoutTree, AddLocalRead, AddLayoutCopy) left out, and why.
    writer::LeftOutList GetLastLeftOut() const;
    // Where the control's long work that reads the layout (Save to ISO, the size of a large
    // layout) runs; the caller keeps this window until the runner returns.
    void SetLongWorkRunner(writer::LongWorkRunner runner);

    // The audio track list, 1-based.
    short GetTrackCount();
    long GetTotalTime();
    BOOL RemoveTrack(short position);
    BOOL InsertTrack(LPCTSTR file, short position);
    // Why the last InsertTrack refused its file, when the control can say ("the file is an
    // MP3"); empty otherwise.
    CString GetTrackRefusal() const;
    // Inserting many tracks, so that the files' opening can leave the window's thread: `edit`
    // inserts into a copy of the list on the long-work runner (SetLongWorkRunner), and the copy
    // takes the list's place when it returns. FALSE (nothing done) without a window or while
    // another such edit runs.
    BOOL InsertTracks(const std::function<void(writer::TrackInsertion&)>& edit);
    // Frames lost to damage (1) or a file that ends early (2) in the MP3 at `position`.
    long GetTrackDamage(short position);
    // Raises TrackListed for each track during the call.
    void ListTracks();

    long ConvertToBytes(long amount, long unit);
    CString FormatTime(long frames);

    // The control object, or null without a window.
    writer::CdWriterControl* control() const;
};
