#pragma once
// A message box text followed by the reason the writer control gave, as a paragraph of its own.
#include "platform/mfc/afx.h"

// `text` unchanged when `reason` is empty; else `text`, an empty line and the reason, its first
// letter made upper case.
CString WithReason(const CString& text, const CString& reason);
