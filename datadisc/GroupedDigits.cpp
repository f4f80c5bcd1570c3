/*
 * Inserts a comma wherever the number of digits still to come is a multiple of three.
 */
#include "datadisc/GroupedDigits.h"

CString GroupedDigits(unsigned long long value)
{
    CString digits;
    digits.Format("%llu", value);
    CString grouped;
    const int n = digits.GetLength();
    for (int i = 0; i < n; ++i) {
        // For 1234567 the commas fall at i = 1 and i = 4, with six and three digits left.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += ",";
        grouped += digits[i];
    }
    return grouped;
}
