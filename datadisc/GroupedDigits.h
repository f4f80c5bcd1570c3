#pragma once
// A number in decimal, grouped by three with "," (1,234,567).
#include "platform/mfc/afxstr.h"

CString GroupedDigits(unsigned long long value);
