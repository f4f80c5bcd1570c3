/*
 * Formats the local time with strftime, taken from a replaceable function or, while none is set,
 * from the system clock.
 */
#include "videocd/project/LocalTime.h"

namespace
{
std::function<std::tm()>& source()
{
    static std::function<std::tm()> s;
    return s;
}
} // namespace

std::string FormatLocalTime(const char* format)
{
    std::tm t {};
    if (source()) {
        t = source()();
    } else {
        std::time_t now = std::time(nullptr);
        t = *std::localtime(&now);
    }
    char text[128];
    // strftime returns 0 if the result does not fit, which gives an empty string.
    size_t n = std::strftime(text, sizeof text, format, &t);
    return std::string(text, n);
}

void SetLocalTimeSource(std::function<std::tm()> s)
{
    source() = std::move(s);
}
