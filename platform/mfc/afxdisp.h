#pragma once
// OLE automation as the programs use it: hosted outside controls and event-sink maps.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/hosting/HostedControl.h"
