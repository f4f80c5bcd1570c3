#pragma once
// Inside the window layer: how a hosted control's events travel. The control sends its own
// window kFireEventMessage (marshalled to the window's thread); the window passes it to its
// parent as kHostedEventMessage (wParam the control id, lParam the EventCall), which CWnd
// routes through the parent's event-sink map.
#include "platform/mfc/hosting/EventSink.h"

namespace mfc_internal
{

constexpr UINT kFireEventMessage = 0x037D;
constexpr UINT kHostedEventMessage = 0x037E;

// Walks a target's event-sink maps, most derived first, for the handler of (id, dispid).
BOOL routeHostedEvent(CCmdTarget* target, UINT id, const EventCall& call);

} // namespace mfc_internal
