#pragma once
// The window classes of the class library: CCmdTarget, CWnd, CDialog, CWinApp, CMenu,
// dialog data exchange and the message-box helpers.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxtypes.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/docview/ScrollView.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
