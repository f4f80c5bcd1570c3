#pragma once
// The VCD project model: media files with their chapters, the ISO 9660 volume fields and
// reserved folders of the disc, and the playback-control items, as a tree of object lists.
#include "platform/mfc/afxcoll.h"

class CMediaItem;

// One chapter of a media item.
class CEntry : public CObject
{
    DECLARE_DYNAMIC(CEntry)
public:
    CEntry(CMediaItem* theOwner, double theStart)
        : owner(theOwner)
        , start(theStart)
    {
    }
    // Whole hours, minutes, seconds and ten-thousandths of the start time.
    void SplitTime(BOOL noHours, long* hours, long* minutes, long* seconds, long* fraction) const;
    // "m:ss,ffff" (no hours, or none to show) or "h:mm:ss,ffff".
    CString GetTimeText(BOOL noHours) const;

    CMediaItem* owner;
    double start; // seconds
};

// A media file of the project; its elements are its chapters (CEntry).
class CMediaItem : public CObList
{
    DECLARE_DYNAMIC(CMediaItem)
public:
    CMediaItem(LPCTSTR path, LPCTSTR name, int duplicate = 0);
    ~CMediaItem() override;

    CString GetPath() const { return path; }
    // The name (without its extension unless kept), " (n)" for a duplicate, and
    // " [chapt-nn]" for a chapter other than the first of an item with several.
    CString GetDisplayName(const CEntry* entry, BOOL keepExtension) const;
    int ChapterIndex(const CEntry* entry) const;

    CString path;
    CString name;
    int duplicate;
};

class CMediaList : public CObList
{
    DECLARE_DYNAMIC(CMediaList)
public:
    CMediaList(int* longNames, int* videoType);
    ~CMediaList() override;
    // Media items whose path equals `path` without regard to case; 0 for an empty path.
    int CountPath(LPCTSTR path) const;

    int* longNames;
    int* videoType;
};

class CIsoList;

// One volume field of the disc description.
class CIsoData : public CObject
{
    DECLARE_DYNAMIC(CIsoData)
public:
    CIsoData(DWORD kind, CIsoList* parent);
    // The field's default; `argument` below 3 selects the VCD numbers of kinds 0x400/0x800.
    void SetDefault(int argument);

    DWORD kind;
    CString text;
    int number = 0;
    CIsoList* parent;
    int value = 0;
};

// A folder or file of the disc.
class CIsoItem : public CObList
{
    DECLARE_DYNAMIC(CIsoItem)
public:
    CIsoItem(DWORD kind, int* longNames, LPCTSTR path, HWND notify = nullptr);
    ~CIsoItem() override;

    // Long ISO names: the model's flag, or without one the registry's "use_VCDimager".
    bool UseLongNames() const;
    // The ISO name and extension of a path.
    void MakeIsoName(LPCTSTR path);

    DWORD kind;
    int* longNames;
    CString name;
    CString shortPath;
    CString reservedName;
    char isoName[32] = {};
    char isoExtension[4] = {};
    int mediaId = -1;
    int value = 0;
    HWND notify;
    int value2 = 0;
    int flagA = 0;
    int flagB = 1;
};

// A group of the disc description, filled by its kind.
class CIsoList : public CObList
{
    DECLARE_DYNAMIC(CIsoList)
public:
    CIsoList(DWORD kind, CIsoList* parent, int* longNames);
    ~CIsoList() override;

    DWORD kind;
    CIsoList* parent;
    int value = 0;
    int* longNames;
};

// The playback-control items of the project (CPbcItem).
class CPbcList : public CObList
{
    DECLARE_DYNAMIC(CPbcList)
public:
    explicit CPbcList(int* videoType);
    ~CPbcList() override;

    int* videoType;
};

// The root: a CMediaList, the disc's CIsoList and a CPbcList.
class CVcdList : public CObList
{
    DECLARE_DYNAMIC(CVcdList)
public:
    explicit CVcdList(int* videoType);
    ~CVcdList() override;
    // The first child of the class or of a class derived from it.
    CObject* FindChild(CRuntimeClass* cls) const;

    int* videoType;
    int longNames = 0;
};

bool IsIsoDChar(char c);
bool IsIsoNameChar(char c);
// True when the subkey opens for reading and the value is read; the key is closed again.
bool ReadRegistryValue(HKEY root, LPCTSTR subKey, LPCTSTR valueName, DWORD* type, BYTE* data, DWORD* size);
// The system's registered owner; empty when it cannot be read.
CString RegisteredOwner();
