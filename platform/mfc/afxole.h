#pragma once
// The class library's OLE side, as far as the programs use it: data objects over the
// clipboard, and dates.
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/clipboard/OleDataObject.h"
