/*
 * Carries a CdWriterControl's notifications to the container as numbered events. Those of writing
 * and erasing come through the sink to raise, which packs their arguments; the two listing
 * callbacks pack and fire their own. Both paths end in FireEvent, whose handlers may destroy the
 * host during the call.
 */
#include "writer/hosted/WriterHost.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace writer
{

namespace
{

// Caps at INT32_MAX, so a 5 GiB size is passed as 2147483647 and not wrapped to some other number.
LONG clampLong(uint64_t v)
{
    return LONG(std::min<uint64_t>(v, INT32_MAX));
}

// Types and order must match the VTS lists of the dialogs' sink maps; ids without a case carry no
// arguments.
std::vector<CEventArg> arguments(const WriterEvent& e)
{
    switch (e.id) {
    case WriterEventId::TrackWriteStart:
        return { CEventArg::I2(short(e.first)), CEventArg::I4(LONG(e.second)) };
    case WriterEventId::WriteProgress:
        return { CEventArg::I2(short(e.first)), CEventArg::I4(LONG(e.second)),
            CEventArg::I2(short(e.third)) };
    case WriterEventId::WriteError:
        return { CEventArg::I4(LONG(e.first)), CEventArg::I4(LONG(e.second)) };
    case WriterEventId::ClosingTrack:
        return { CEventArg::I2(short(e.first)) };
    case WriterEventId::FileError:
        return { CEventArg::I4(LONG(e.first)), CEventArg::Bstr(e.file.c_str()) };
    default:
        return {};
    }
}

} // namespace

void registerWriterControl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        AfxRegisterHostedControl(kWriterControlClassId, [] { return std::make_unique<WriterHost>(); });
    });
}

WriterHost::WriterHost()
    : control_(std::make_unique<CdWriterControl>())
{
    control_->setEventSink(this);
    control_->onLayoutEntryListed = [this](const LayoutEntry& e) {
        FireEvent(kLayoutEntryListedEvent,
            { CEventArg::Bstr(""), CEventArg::Bstr(e.path.c_str()), CEventArg::Bstr(e.name.c_str()),
                CEventArg::Bstr(e.localPath.c_str()), CEventArg::Bool(e.folder),
                CEventArg::Date(COleDateTime(time_t(e.modified)).m_dt), CEventArg::I4(clampLong(e.size)) });
    };
    control_->onTrackListed = [this](const TrackListing& t) {
        FireEvent(kTrackListedEvent,
            { CEventArg::Bstr(t.path.c_str()), CEventArg::I4(clampLong(t.fileSize)),
                CEventArg::I4(clampLong(t.sectors)), CEventArg::I4(clampLong(t.startSector)),
                CEventArg::I2(short(t.index)) });
    };
}

WriterHost::~WriterHost()
{
    // The sink and both callbacks hold this object's address, so they are cut before the members
    // go.
    control_->setEventSink(nullptr);
    control_->onLayoutEntryListed = nullptr;
    control_->onTrackListed = nullptr;
}

void WriterHost::raise(const WriterEvent& event)
{
    // Stored before firing, so a handler can read it.
    eventReason_ = event.reason;
    // The handler may destroy the window and with it this object: nothing is touched after it.
    FireEvent(DISPID(event.id), arguments(event));
}

} // namespace writer
