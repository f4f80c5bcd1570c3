#pragma once
// Common dialogs (file open and save, folder chooser) and property sheets with pages.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/dialogs/ColorDialog.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/dialogs/PropertySheet.h"
#include "platform/mfc/print/PrintDialog.h"
#include "platform/mfc/print/PrintInfo.h"
