#pragma once
// COleDataObject over the clipboard: what a paste reads.
#include "platform/mfc/WinUser.h"

typedef WORD CLIPFORMAT;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

class COleDataObject
{
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Reads the clipboard from now on. FALSE without a clipboard.
    BOOL AttachClipboard();
    void Release() { attached_ = false; }
    BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
    // A copy of the format's block that the caller owns (and frees), or null.
    HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);

private:
    bool attached_ = false;
};
