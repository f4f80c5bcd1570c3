/*
 * Joins two texts: "Failed." and "disc full" end in "Disc full".
 */
#include "datadisc/WriterReasons.h"

CString WithReason(const CString& text, const CString& reason)
{
    if (reason.IsEmpty())
        return text;
    CString first = reason.Left(1);
    return text + "\r\n\r\n" + first.MakeUpper() + reason.Mid(1);
}
