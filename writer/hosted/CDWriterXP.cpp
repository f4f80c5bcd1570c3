/*
 * Passes calls on the wrapper window to the writer control hosted in it, so that a caller gets a
 * defined answer even when there is none. The control is looked up through its host at each call,
 * and no copy of its state is kept here. Most calls that return a value run a lambda through
 * onControl, which supplies the fallback; those that return nothing test control() and otherwise
 * do nothing. Local files can be added in two steps: ReadLocalPath gathers them without the
 * control, then AddLocalRead or AddLayoutCopy hands the result over.
 */
#include "writer/hosted/CDWriterXP.h"

using writer::CdWriterControl;

namespace
{

// Calls `f` on the wrapper's control, or gives `none` without one.
template <class F, class R> R onControl(const CCDWriterXP* w, F f, R none)
{
    // R is deduced from `none`, so the fallback also fixes the type the caller gets: short(0)
    // makes it a short, 0L a long, CString() a string. The result of `f` is converted to that
    // type.
    if (CdWriterControl* c = w->control())
        return R(f(*c));
    return none;
}

} // namespace

CCDWriterXP::CCDWriterXP()
{
    writer::registerWriterControl();
}

CdWriterControl* CCDWriterXP::control() const
{
    // Looked up each time and not stored, so no pointer kept here can go stale when the host goes.
    writer::WriterHost* host = AfxGetHostedControl<writer::WriterHost>(this);
    return host ? &host->control() : nullptr;
}

// Each name used below needs a Get and a Set of that name on the control: CloseDisc makes
// GetCloseDisc and SetCloseDisc. Without a control the getter gives FALSE, and a value given to
// the setter is dropped, not kept for a control that comes later.
#define WRITER_BOOL_PROPERTY(name)                                                                           \
    BOOL CCDWriterXP::Get##name() const                                                                      \
    {                                                                                                        \
        return onControl(                                                                                    \
            this, [](CdWriterControl& c) { return c.Get##name(); }, FALSE);                                  \
    }                                                                                                        \
    void CCDWriterXP::Set##name(BOOL value)                                                                  \
    {                                                                                                        \
        if (CdWriterControl* c = control())                                                                  \
            c->Set##name(value);                                                                             \
    }

WRITER_BOOL_PROPERTY(BoolOption2)
WRITER_BOOL_PROPERTY(BoolOption3)
WRITER_BOOL_PROPERTY(CloseDisc)
WRITER_BOOL_PROPERTY(BoolOption5)
WRITER_BOOL_PROPERTY(BoolOption6)
WRITER_BOOL_PROPERTY(BoolOption9)

long CCDWriterXP::GetWriteMode() const
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetWriteMode(); }, 0L);
}

void CCDWriterXP::SetWriteMode(long value)
{
    if (CdWriterControl* c = control())
        c->SetWriteMode(LONG(value));
}

CString CCDWriterXP::GetVolumeLabel() const
{
    // The lambda builds the CString itself, so the caller holds a string of its own and no pointer
    // into the control.
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.GetVolumeLabel()); }, CString());
}

void CCDWriterXP::SetVolumeLabel(LPCTSTR value)
{
    // A null label goes on as an empty one.
    if (CdWriterControl* c = control())
        c->SetVolumeLabel(value ? value : "");
}

CString CCDWriterXP::GetTextOption16() const
{
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.GetTextOption16()); }, CString());
}

void CCDWriterXP::SetTextOption16(LPCTSTR value)
{
    if (CdWriterControl* c = control())
        c->SetTextOption16(value ? value : "");
}

short CCDWriterXP::GetDriveCount()
{
    // Without a control there are no drives, so a loop over the count does nothing.
    return onControl(
        this, [](CdWriterControl& c) { return c.GetDriveCount(); }, short(0));
}

CString CCDWriterXP::GetDriveName(short index)
{
    return onControl(
        this, [=](CdWriterControl& c) { return CString(c.GetDriveName(index)); }, CString());
}

CString CCDWriterXP::GetDriveProduct(short index)
{
    return onControl(
        this, [=](CdWriterControl& c) { return CString(c.GetDriveProduct(index)); }, CString());
}

CString CCDWriterXP::GetDriveVendor(short index)
{
    return onControl(
        this, [=](CdWriterControl& c) { return CString(c.GetDriveVendor(index)); }, CString());
}

BOOL CCDWriterXP::SelectDrive(short index)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.SelectDrive(index); }, FALSE);
}

short CCDWriterXP::GetMaxWriteSpeed()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetMaxWriteSpeed(); }, short(0));
}

BOOL CCDWriterXP::SetWriteSpeed(short speed)
{
    return onControl(
        this,
        [=](CdWriterControl& c) {
            // TRUE tells only that a control was there to take the speed, not that the drive can
            // write at it.
            c.SetWriteSpeed(speed);
            return TRUE;
        },
        FALSE);
}

BOOL CCDWriterXP::DriveSupports(long feature)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.DriveSupports(LONG(feature)); }, FALSE);
}

BOOL CCDWriterXP::IsWritableMediaLoaded()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.IsWritableMediaLoaded(); }, FALSE);
}

long CCDWriterXP::GetDiscStatus()
{
    // 3 is DISC_UNKNOWN. A fallback of 0 would be read as an empty disc.
    return onControl(
        this, [](CdWriterControl& c) { return c.GetDiscStatus(); }, 3L);
}

BOOL CCDWriterXP::IsDiscRewritable()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.IsDiscRewritable(); }, FALSE);
}

BOOL CCDWriterXP::IsDiscIncomplete()
{
    // GetDiscStatus reports such a disc as closed, so a caller who must tell the two apart asks
    // here as well.
    return onControl(
        this, [](CdWriterControl& c) { return c.IsDiscIncomplete(); }, FALSE);
}

long CCDWriterXP::GetFreeSpace(long unit)
{
    // 0 is also what a missing control gives, so by itself it does not prove that the disc is
    // full.
    return onControl(
        this, [=](CdWriterControl& c) { return c.GetFreeSpace(LONG(unit)); }, 0L);
}

BOOL CCDWriterXP::PrepareWrite(BOOL prepare)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.PrepareWrite(prepare); }, FALSE);
}

BOOL CCDWriterXP::StartWrite()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.StartWrite(); }, FALSE);
}

void CCDWriterXP::AbortWrite()
{
    if (CdWriterControl* c = control())
        c->AbortWrite();
}

BOOL CCDWriterXP::FinishAfterWrite()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.FinishAfterWrite(); }, FALSE);
}

long CCDWriterXP::GetDiscCapacity(long unit)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.GetDiscCapacity(LONG(unit)); }, 0L);
}

BOOL CCDWriterXP::CheckLayoutSources()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.CheckLayoutSources(); }, FALSE);
}

BOOL CCDWriterXP::EraseDisc(BOOL quick)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.EraseDisc(quick); }, FALSE);
}

BOOL CCDWriterXP::CreateIsoImage(LPCTSTR isoFile)
{
    // The capture copies the pointer, not the text. That is enough because onControl runs the
    // lambda before this call returns.
    return onControl(
        this, [=](CdWriterControl& c) { return c.CreateIsoImage(isoFile); }, FALSE);
}

BOOL CCDWriterXP::WriteIsoImage(LPCTSTR isoFile)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.WriteIsoImage(isoFile); }, FALSE);
}

BOOL CCDWriterXP::ImportLastSession(BOOL import)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.ImportLastSession(import); }, FALSE);
}

CString CCDWriterXP::GetDriveScanReport() const
{
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.driveScanReport().c_str()); }, CString());
}

CString CCDWriterXP::GetLastIsoFailure() const
{
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.lastIsoFailure().message.c_str()); }, CString());
}

CString CCDWriterXP::GetLastImportFailure() const
{
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.lastImportFailure().c_str()); }, CString());
}

CString CCDWriterXP::GetEventReason() const
{
    // The reason is kept by the host, so this asks the host and goes past control().
    writer::WriterHost* host = AfxGetHostedControl<writer::WriterHost>(this);
    return host ? CString(host->eventReason().c_str()) : CString();
}

long CCDWriterXP::GetRefusedFile(CString* file, CString* reason) const
{
    const CdWriterControl* c = control();
    // A negative kind means that no file was refused. The caller's strings are then left as they
    // were, so they may be read only when the result is 0 or more.
    if (!c || c->lastRefusedFile().kind < 0)
        return -1;
    // Either pointer may be null when the caller does not want that text.
    if (file)
        *file = c->lastRefusedFile().file.c_str();
    if (reason)
        *reason = c->lastRefusedFile().reason.c_str();
    return c->lastRefusedFile().kind;
}

BOOL CCDWriterXP::HasImportedEntries() const
{
    return onControl(
        this, [](CdWriterControl& c) { return c.layout().hasImported() ? TRUE : FALSE; }, FALSE);
}

long CCDWriterXP::GetLayoutSize()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetLayoutSize(); }, 0L);
}

long CCDWriterXP::GetLayoutFileCount()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetLayoutFileCount(); }, 0L);
}

long CCDWriterXP::GetLayoutFolderCount()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetLayoutFolderCount(); }, 0L);
}

BOOL CCDWriterXP::LayoutPathExists(LPCTSTR discPath)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.LayoutPathExists(discPath); }, FALSE);
}

BOOL CCDWriterXP::AddLayoutFile(LPCTSTR discPath, LPCTSTR localFile)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.AddLayoutFile(discPath, localFile); }, FALSE);
}

BOOL CCDWriterXP::AddLayoutTree(LPCTSTR discPath, LPCTSTR localPattern)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.AddLayoutTree(discPath, localPattern); }, FALSE);
}

BOOL CCDWriterXP::RemoveLayoutItem(LPCTSTR discPath)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.RemoveLayoutItem(discPath); }, FALSE);
}

BOOL CCDWriterXP::RenameLayoutFile(LPCTSTR discPath, LPCTSTR newName)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.RenameLayoutFile(discPath, newName); }, FALSE);
}

BOOL CCDWriterXP::RenameLayoutFolder(LPCTSTR discPath, LPCTSTR newName)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.RenameLayoutFolder(discPath, newName); }, FALSE);
}

BOOL CCDWriterXP::ListLayoutFolder(LPCTSTR discPath)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.ListLayoutFolder(discPath); }, FALSE);
}

writer::LocalRead CCDWriterXP::ReadLocalPath(LPCTSTR discPath, LPCTSTR localPath)
{
    // The two paths change places here: readLocalPath takes the local one first. No control is
    // needed, and null paths go on as empty strings.
    return writer::readLocalPath(localPath ? localPath : "", discPath ? discPath : "");
}

long CCDWriterXP::CountImportedReplaced(LPCTSTR discPath, const writer::LocalRead& read)
{
    // The read is only borrowed, so the caller can still hand the same one to AddLocalRead
    // afterwards.
    return onControl(
        this, [&](CdWriterControl& c) { return c.CountImportedReplaced(discPath, read); }, 0L);
}

BOOL CCDWriterXP::AddLocalRead(LPCTSTR discPath, writer::LocalRead read, BOOL replaceImported)
{
    // The capture is by reference so that the move takes from the parameter itself; a copy
    // captured by value would be const in the lambda, and moving from it would not empty it.
    // Without a control the read is simply dropped on return.
    return onControl(
        this, [&](CdWriterControl& c) { return c.AddLocalRead(discPath, std::move(read), replaceImported); },
        FALSE);
}

BOOL CCDWriterXP::AddLayoutCopy(LPCTSTR discPath, writer::LocalRead read)
{
    return onControl(
        this, [&](CdWriterControl& c) { return c.AddLayoutCopy(discPath, std::move(read)); }, FALSE);
}

writer::LeftOutList CCDWriterXP::GetLastLeftOut() const
{
    // The list is returned by value, so it stays as it was when later calls change the control's
    // own.
    return onControl(
        this, [](CdWriterControl& c) { return c.lastLeftOut(); }, writer::LeftOutList());
}

void CCDWriterXP::SetLongWorkRunner(writer::LongWorkRunner runner)
{
    // Set this once the control exists: before that the runner is dropped, not remembered.
    if (CdWriterControl* c = control())
        c->setLongWorkRunner(std::move(runner));
}

short CCDWriterXP::GetTrackCount()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetTrackCount(); }, short(0));
}

long CCDWriterXP::GetTotalTime()
{
    return onControl(
        this, [](CdWriterControl& c) { return c.GetTotalTime(); }, 0L);
}

BOOL CCDWriterXP::RemoveTrack(short position)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.RemoveTrack(position); }, FALSE);
}

BOOL CCDWriterXP::InsertTrack(LPCTSTR file, short position)
{
    return onControl(
        this, [=](CdWriterControl& c) { return c.InsertTrack(file, position); }, FALSE);
}

BOOL CCDWriterXP::InsertTracks(const std::function<void(writer::TrackInsertion&)>& edit)
{
    // `edit` is not called when there is no control, so the caller must not count on its effects
    // unless the result is TRUE.
    return onControl(
        this, [&](CdWriterControl& c) { return c.InsertTracks(edit); }, FALSE);
}

CString CCDWriterXP::GetTrackRefusal() const
{
    return onControl(
        this, [](CdWriterControl& c) { return CString(c.lastTrackRefusal().c_str()); }, CString());
}

long CCDWriterXP::GetTrackDamage(short position)
{
    // 0 is also the answer without a control, so it does not show that a track was looked at.
    return onControl(
        this, [=](CdWriterControl& c) { return long(c.GetTrackDamage(position)); }, 0L);
}

void CCDWriterXP::ListTracks()
{
    if (CdWriterControl* c = control())
        c->ListTracks();
}

long CCDWriterXP::ConvertToBytes(long amount, long unit)
{
    // The conversion is the control's work, so without one each amount comes to 0, whatever the
    // unit.
    return onControl(
        this, [=](CdWriterControl& c) { return c.ConvertToBytes(LONG(amount), LONG(unit)); }, 0L);
}

CString CCDWriterXP::FormatTime(long frames)
{
    // Without a control the text is empty, not a time of zero.
    return onControl(
        this, [=](CdWriterControl& c) { return CString(c.FormatTime(LONG(frames))); }, CString());
}
