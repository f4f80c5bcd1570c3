#pragma once
// The control classes: buttons, statics, edits, combo and list boxes, scroll bars,
// progress bars, tooltips, spin buttons, sliders, image lists, report list views and
// tree views. Each operation is the control's message, as in the class library.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ComboBoxEx.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/controls/ListBox.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/controls/Progress.h"
#include "platform/mfc/controls/ScrollBar.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/controls/Tab.h"
#include "platform/mfc/controls/ToolTip.h"
#include "platform/mfc/controls/Trackbar.h"
#include "platform/mfc/controls/TreeView.h"
#include "platform/mfc/controls/UpDown.h"
