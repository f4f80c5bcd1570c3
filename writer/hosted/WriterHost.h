#pragma once
// The writer control as a hosted control: the hidden window's control object owns a
// CdWriterControl and raises its events into the container's event-sink map with the argument
// types the burners' maps name.
#include "platform/mfc/afxdisp.h"
#include "writer/CdWriterControl.h"

#include <memory>

namespace writer
{

// The class id a dialog's CONTROL item names to host the writer control.
inline constexpr const char* kWriterControlClassId = "{6D4A2C1E-5B3F-4E8A-9C71-2F0B8D3E5A94}";

// Registers the writer control's factory under its class id, once per process.
void registerWriterControl();

// Event numbers of the listing events (raised during the call that lists).
enum : DISPID {
    kTrackListedEvent = 17,
    kLayoutEntryListedEvent = 22,
};

class WriterHost : public CHostedControl, private WriterEventSink
{
public:
    WriterHost();
    ~WriterHost() override;

    CdWriterControl& control() { return *control_; }
    // The reason carried by the event being raised (or raised last); empty when it had none.
    const std::string& eventReason() const { return eventReason_; }

private:
    void raise(const WriterEvent& event) override;

    std::unique_ptr<CdWriterControl> control_;
    std::string eventReason_;
};

} // namespace writer
