/*
 * Builds the tree that describes a disc project and derives the names shown for it. CVcdList is
 * the root and creates a media list, a tree of ISO settings and a PBC list; each list owns its
 * children and deletes them in its destructor. The long-name switch lives in the root and is
 * shared by pointer, so a change there is seen by the lists and items that hold it. ISO items take
 * their disc names from a path when they are constructed, while display names and time texts are
 * worked out on each request.
 */
#include "videocd/project/VcdProject.h"

#include "engine/core/EngineUtil.h"
#include "platform/outside/MjpgTools.h"
#include "platform/win/windows.h"
#include "videocd/project/LocalTime.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// These macros supply the runtime class data that IsKindOf needs in CountPath and FindChild.
IMPLEMENT_DYNAMIC(CEntry, CObject)
IMPLEMENT_DYNAMIC(CMediaItem, CObList)
IMPLEMENT_DYNAMIC(CMediaList, CObList)
IMPLEMENT_DYNAMIC(CIsoData, CObject)
IMPLEMENT_DYNAMIC(CIsoItem, CObList)
IMPLEMENT_DYNAMIC(CIsoList, CObList)
IMPLEMENT_DYNAMIC(CPbcList, CObList)
IMPLEMENT_DYNAMIC(CVcdList, CObList)

namespace
{

// GetNext moves `pos` on before the object is deleted, so the walk does not touch freed objects.
// Children that are lists themselves run this again from their destructors, which frees a whole
// tree from its root.
void deleteAll(CObList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

} // namespace

// ---- CEntry

void CEntry::SplitTime(BOOL noHours, long* hours, long* minutes, long* seconds, long* fraction) const
{
    *hours = *minutes = *seconds = *fraction = 0;
    if (start == 0)
        return;
    char text[64];
    // Rounds to four decimals before splitting, so a carry reaches the whole seconds: 59.99996
    // becomes "60.0000" and gives one minute, not 59 seconds with a fraction of 10000.
    std::snprintf(text, sizeof text, "%.4f", start);
    const char* point = std::strchr(text, '.');
    long whole = std::atol(text);
    *fraction = point ? std::atol(point + 1) : 0;
    // Without hours the minutes run past 59: 3725.5 gives 62 minutes and 5 seconds, otherwise 1
    // hour, 2 minutes and 5 seconds. The fraction is 5000 ten-thousandths both ways.
    if (noHours) {
        *minutes = whole / 60;
    } else {
        *hours = whole / 3600;
        *minutes = (whole / 60) % 60;
    }
    *seconds = whole % 60;
}

CString CEntry::GetTimeText(BOOL noHours) const
{
    long h, m, s, f;
    SplitTime(noHours, &h, &m, &s, &f);
    CString text;
    // Hours are left out when they are zero even if allowed, so 3725.5 reads "1:02:05,5000" but
    // 125.5 reads "2:05,5000".
    if (noHours || h == 0)
        text.Format("%ld:%02ld,%04ld", m, s, f);
    else
        text.Format("%ld:%02ld:%02ld,%04ld", h, m, s, f);
    return text;
}

// ---- CMediaItem

CMediaItem::CMediaItem(LPCTSTR thePath, LPCTSTR theName, int theDuplicate)
    : CObList(10)
    , path(thePath)
    , name(theName)
    , duplicate(theDuplicate)
{
}

CMediaItem::~CMediaItem()
{
    deleteAll(*this);
}

// The 0-based position of the entry, or -1 when it is not in this item.
int CMediaItem::ChapterIndex(const CEntry* entry) const
{
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos; ++i)
        if (GetNext(pos) == entry)
            return i;
    return -1;
}

// Adds its parts in a fixed order: "movie.mpg" with duplicate 2 and the third entry gives "movie
// (2) [chapt-02]", or "movie.mpg (2) [chapt-02]" with the extension kept.
CString CMediaItem::GetDisplayName(const CEntry* entry, BOOL keepExtension) const
{
    CString text = name;
    if (!keepExtension) {
        int dot = text.ReverseFind('.');
        if (dot >= 0)
            text = text.Left(dot);
    }
    if (duplicate != 0) {
        CString t;
        t.Format("%s (%d)", (LPCTSTR)text, duplicate);
        text = t;
    }
    if (entry && GetCount() > 1) {
        int index = ChapterIndex(entry);
        // The first entry (0) and an entry that is not in the list (-1) both get no chapter mark.
        if (index > 0) {
            CString t;
            t.Format("%s [chapt-%02d]", (LPCTSTR)text, index);
            text = t;
        }
    }
    return text;
}

// ---- CMediaList

CMediaList::CMediaList(int* theLongNames, int* theVideoType)
    : CObList(5)
    , longNames(theLongNames)
    , videoType(theVideoType)
{
}

CMediaList::~CMediaList()
{
    deleteAll(*this);
}

// Counts the items with this path, ignoring case; a null or empty path counts as 0.
int CMediaList::CountPath(LPCTSTR path) const
{
    if (!path || !*path)
        return 0;
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CObject* o = GetNext(pos);
        if (o && o->IsKindOf(RUNTIME_CLASS(CMediaItem))
            && static_cast<CMediaItem*>(o)->path.CompareNoCase(path) == 0)
            ++n;
    }
    return n;
}

// ---- registry and ISO names

bool ReadRegistryValue(HKEY root, LPCTSTR subKey, LPCTSTR valueName, DWORD* type, BYTE* data, DWORD* size)
{
    if (!root)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // On entry *size is the room in `data`, on return the bytes stored. The result is kept so that
    // the key is closed on success and failure alike.
    bool ok = RegQueryValueEx(key, valueName, nullptr, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

CString RegisteredOwner()
{
    char owner[255] = {};
    // One byte less than the buffer, so the zero at its end stays and the text is terminated even
    // if the registry value is not. A longer value fails the read and gives an empty text.
    DWORD size = sizeof owner - 1;
    DWORD type = 0;
    const char* key = IsWindowsNT() ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                    : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "RegisteredOwner", &type, (BYTE*)owner, &size)
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    return CString(owner);
}

bool IsIsoDChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIsoNameChar(char c)
{
    return IsIsoDChar(c) || (c >= 'a' && c <= 'z');
}

// ---- CIsoData

CIsoData::CIsoData(DWORD theKind, CIsoList* theParent)
    : kind(theKind)
    , parent(theParent)
{
    // -1 is below 3, so kinds 0x400 and 0x800 start at 30 and 45; a call with 3 or more sets them
    // to 0.
    SetDefault(-1);
}

void CIsoData::SetDefault(int argument)
{
    // The low bits choose; 0x10000000 marks the last fields of a group.
    const DWORD k = kind & 0x0FFFFFFF;
    // The lowest set bit decides, as the tests run upwards and stop at the first match. Only
    // `text` or `number` is set, the other is left alone.
    if (k & 0x1)
        text = FormatLocalTime("%y%m%d_%H%M").c_str();
    else if (k & 0x2)
        text = "CD-RTOS CD-BRIDGE";
    else if (k & 0x4)
        text.Empty();
    else if (k & 0x8)
        text = "<reserved>";
    else if (k & 0x10)
        text = RegisteredOwner();
    else if (k & 0x20)
        text.Empty();
    else if (k & (0x40 | 0x80))
        number = 1;
    else if (k & 0x100)
        number = 0;
    else if (k & 0x200)
        number = 150;
    else if (k & 0x400)
        number = argument < 3 ? 30 : 0;
    else if (k & 0x800)
        number = argument < 3 ? 45 : 0;
    else if (k & 0x3F000)
        number = 0;
}

// ---- CIsoItem

CIsoItem::CIsoItem(DWORD theKind, int* theLongNames, LPCTSTR path, HWND theNotify)
    : CObList((theKind & 0x2) ? 1 : 10)
    , kind(theKind)
    , longNames(theLongNames)
    , name(path ? path : "")
    , notify(theNotify)
{
    // Compares the whole kind, not single bits, so a kind with further bits set gets no reserved
    // name.
    switch (theKind) {
    case 0x10:
        reservedName = "CDI";
        break;
    case 0x20:
        reservedName = "EXT";
        break;
    case 0x40:
        reservedName = "MPEGAV";
        break;
    case 0x80:
        reservedName = "MPEG2";
        break;
    case 0x100:
        reservedName = "VCD";
        break;
    case 0x200:
        reservedName = "SVCD";
        break;
    case 0x400:
        reservedName = "SEGMENT";
        break;
    }
    // Only an existing file of a 0x2 kind gets a short path. SendMessage waits for the window's
    // answer, which becomes the media id; 0x2000 or 0x4000 suppresses the question.
    if ((theKind & 0x2) && path && fileExists(path)) {
        shortPath = path; // no short names here: the short form is the path
        if (theNotify && !(theKind & (0x2000 | 0x4000)))
            mediaId = (int)SendMessage(theNotify, 0x40F, 0, (LPARAM)path);
    } else {
        mediaId = -1;
        shortPath.Empty();
    }
    MakeIsoName(path);
    // Items without a path, such as the fixed folders, fall back to their reserved name: kind 0x40
    // becomes "MPEGAV". This must follow MakeIsoName, which clears the field.
    if (isoName[0] == '\0')
        std::snprintf(isoName, sizeof isoName, "%s", (LPCTSTR)reservedName);
}

CIsoItem::~CIsoItem()
{
    deleteAll(*this);
}

// The shared switch wins when there is one. Otherwise the registry decides: only a stored 4-byte 0
// means long names, and a missing value means short ones.
bool CIsoItem::UseLongNames() const
{
    if (longNames)
        return *longNames != 0;
    char key[256];
    std::snprintf(key, sizeof key, "%s\\VCDimager", "Software\\Vyq-Soft\\Selvarin");
    DWORD stored = 1, type = 0, size = sizeof stored;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "use_VCDimager", &type, (BYTE*)&stored, &size)
        || size != 4)
        return false;
    return stored == 0;
}

// Builds the name and extension for the disc from the last part of the path. With short names "My
// holiday.mpeg" becomes "MY_HOLID" and "MPE"; with long names it becomes "My_holiday" and "mpe".
void CIsoItem::MakeIsoName(LPCTSTR path)
{
    // The memcpy calls below add no terminator; the loops at the end stop at the zeros written
    // here.
    std::memset(isoName, 0, sizeof isoName);
    std::memset(isoExtension, 0, sizeof isoExtension);
    if (!path || !*path)
        return;
    const bool useLongNames = UseLongNames();
    std::string file = path;
    size_t cut = file.find_last_of("\\/");
    if (cut != std::string::npos)
        file = file.substr(cut + 1);
    if (!useLongNames)
        for (char& c : file)
            c = (char)std::toupper((unsigned char)c);
    size_t limit = useLongNames ? 31 : 8;
    std::string base = file;
    size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = file.substr(dot + 1, 3);
        base = file.substr(0, dot);
        std::memcpy(isoExtension, ext.data(), ext.size());
        // The 31 characters of a long name include the dot and the extension: with three letters,
        // 27 remain for the base. The short limit of 8 is for the base alone.
        if (useLongNames && !ext.empty())
            limit -= ext.size() + 1;
    }
    base = base.substr(0, limit);
    std::memcpy(isoName, base.data(), base.size());
    auto valid = useLongNames ? IsIsoNameChar : IsIsoDChar;
    for (char* c = isoName; *c; ++c)
        if (!valid(*c))
            *c = '_';
    for (char* c = isoExtension; *c; ++c)
        if (!valid(*c))
            *c = '_';
}

// ---- CIsoList

CIsoList::CIsoList(DWORD theKind, CIsoList* theParent, int* theLongNames)
    : CObList(5)
    , kind(theKind)
    , parent(theParent)
    , longNames(theLongNames)
{
    static const DWORD pvd[] = { 0x1, 0x2, 0x4, 0x8, 0x10 };
    static const DWORD info[] = { 0x20, 0x40, 0x80, 0x100, 0x10000100 };
    static const DWORD options[] = { 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000,
        0x10000200, 0x10000400, 0x10000800 };
    // Each field gets this list as its parent. The high bit in some kinds is masked off by
    // SetDefault, so 0x10000200 starts with the same 150 as 0x200.
    auto fill = [this](const DWORD* kinds, size_t n) {
        for (size_t i = 0; i < n; ++i)
            AddTail(static_cast<CObject*>(new CIsoData(kinds[i], this)));
    };
    switch (theKind) {
    case 0x1:
        // The cast matters: CObList also has an AddTail that takes a list and appends that list's
        // elements. Without it the child's contents would be added here instead of the child
        // itself.
        AddTail(static_cast<CObject*>(new CIsoList(0x10, this, theLongNames)));
        AddTail(static_cast<CObject*>(new CIsoList(0x20, this, theLongNames)));
        AddTail(static_cast<CObject*>(new CIsoList(0x40, this, theLongNames)));
        AddTail(static_cast<CObject*>(new CIsoItem(0x1000, theLongNames, nullptr)));
        break;
    case 0x10:
        fill(pvd, std::size(pvd));
        break;
    case 0x20:
        fill(info, std::size(info));
        break;
    case 0x40:
        fill(options, std::size(options));
        break;
    }
}

CIsoList::~CIsoList()
{
    deleteAll(*this);
}

// ---- CPbcList and CVcdList

CPbcList::CPbcList(int* theVideoType)
    : CObList(5)
    , videoType(theVideoType)
{
}

CPbcList::~CPbcList()
{
    deleteAll(*this);
}

// The children keep the address of the member longNames, which is valid as long as they live
// because the destructor deletes them first. The caller's video type must outlive this object.
CVcdList::CVcdList(int* theVideoType)
    : CObList(3)
    , videoType(theVideoType)
{
    AddTail(static_cast<CObject*>(new CMediaList(&longNames, theVideoType)));
    AddTail(static_cast<CObject*>(new CIsoList(0x1, nullptr, &longNames)));
    AddTail(static_cast<CObject*>(new CPbcList(theVideoType)));
}

CVcdList::~CVcdList()
{
    deleteAll(*this);
}

// Returns the first direct child of the class or one derived from it, null when there is none; it
// does not search deeper. The list keeps ownership.
CObject* CVcdList::FindChild(CRuntimeClass* cls) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        CObject* o = GetNext(pos);
        if (o && o->IsKindOf(cls))
            return o;
    }
    return nullptr;
}
