#pragma once
// The whole class library in one header, for test support that drives every kind of window;
// program code includes the headers of what it uses.
//
//   CString, collections, CObject and run-time classes, CFile/CMemFile/CArchive,
//   CWnd, CDialog, CWinApp, CMenu, message maps and dialog data exchange, the controls
//   (afxcmn.h), common dialogs and property sheets (afxdlgs.h), and the Win32 window
//   functions and constants (WinUser.h).
//
// The drawing side (CDC, pens, brushes, fonts, bitmaps) comes from platform/mfc/gdi/.
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxarch.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxtypes.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/AfxGdi.h"
