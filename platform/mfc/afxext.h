#pragma once
// The class library's bars: control bars, tool bars, status bars and the resizable docking bar.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/ControlBar.h"
#include "platform/mfc/bars/DockContext.h"
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/bars/SizingControlBar.h"
#include "platform/mfc/bars/StatusBar.h"
#include "platform/mfc/bars/ToolBar.h"
