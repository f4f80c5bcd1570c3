#include "labelapp/tracks/TextNumbers.h"

#include <climits>
#include <cstdlib>

int DecimalPrefix(const char* text)
{
    long long n = std::strtoll(text, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return int(n);
}

unsigned HexPrefix(const char* text, bool* found)
{
    char* end = nullptr;
    unsigned long long n = std::strtoull(text, &end, 16);
    if (found)
        *found = end != text;
    return unsigned(n & 0xFFFFFFFFu);
}
