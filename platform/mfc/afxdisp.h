#pragma once
// OLE automation as the programs use it: hosted outside controls, event-sink maps and dates.
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/hosting/HostedControl.h"
