#pragma once
// Readable texts for the error codes of the CD-writer control's error event.
#include "platform/mfc/afxstr.h"

constexpr long kWriterErrorFirst = 1000;
constexpr long kWriterErrorLast = 1053;

// The text of `code` (the event's second number; the first is not used); empty for a code
// outside 1000..1053.
CString GetWriterErrorText(long first, long code);

// A message box text followed by the reason the writer control gave, as a paragraph of its own:
// `text` unchanged when `reason` is empty; else `text`, an empty line and the reason, its first
// letter made upper case.
CString WithReason(const CString& text, const CString& reason);
