#pragma once
// Readable texts for the error codes of the CD-writer control's error event.
#include "platform/mfc/afx.h"

constexpr long kWriterErrorFirst = 1000;
constexpr long kWriterErrorLast = 1053;

// The text of `code` (the event's second number; the first is not used); empty for a code
// outside 1000..1053.
CString GetWriterErrorText(long first, long code);
