#pragma once
// The local wall-clock time of the S/VCD burner's default volume labels, replaceable by tests.
#include <ctime>
#include <functional>
#include <string>

// The current local time formatted with strftime (for example "%y%m%d_%H%M").
std::string FormatLocalTime(const char* format);

// Test support: the time FormatLocalTime reads (empty: the system clock again).
void SetLocalTimeSource(std::function<std::tm()> source);
