#pragma once
// The box text that tells what an add left out of the disc layout: the count, then each reason
// with its count and the first few local paths (long ones shortened in the middle).
#include "platform/mfc/afxstr.h"
#include "writer/layout/LeftOut.h"

// Empty when nothing was left out.
CString LeftOutText(const writer::LeftOutList& leftOut);
// `text` within `maxBytes`, its middle replaced by "..." (UTF-8 characters kept whole).
CString ShortenMiddle(const CString& text, int maxBytes);
