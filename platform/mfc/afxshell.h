#pragma once
// The shell: its namespace (folders, item lists), file information and the Explorer-style
// folder tree, file list and address combo.
#include "platform/mfc/ShellApi.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/shell/ShellControls.h"
#include "platform/mfc/shell/ShellNamespace.h"
