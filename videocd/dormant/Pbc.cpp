// The PBC items of the project model, their property groups and properties.
#include "videocd/dormant/Pbc.h"

#include "resources/morvell/resource.h"
#include "videocd/dormant/PbcTreeCtrl.h"
#include "videocd/project/MovieList.h"
#include "videocd/project/VcdProject.h"

// CProperties has no default constructor, so it gets run-time type information only; the other two
// can also be created from an archive. The IsKindOf tests below depend on these macros.
IMPLEMENT_SERIAL(CPropertyItem, CObject, 1)
IMPLEMENT_DYNAMIC(CProperties, CObList)
IMPLEMENT_SERIAL(CPbcItem, CObject, 1)

namespace
{

const char kUnreferenced[] = "<unreferenced>";

CString loadString(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The text that names an object in a reference: a chapter, a media item or a PBC item.
CString objectText(const CObject* o)
{
    if (!o)
        return kUnreferenced;
    if (o->IsKindOf(RUNTIME_CLASS(CEntry))) {
        auto* e = static_cast<const CEntry*>(o);
        return e->owner ? e->owner->GetDisplayName(e, FALSE) : CString(kUnreferenced);
    }
    if (o->IsKindOf(RUNTIME_CLASS(CMediaItem)))
        return static_cast<const CMediaItem*>(o)->GetDisplayName(nullptr, FALSE);
    if (o->IsKindOf(RUNTIME_CLASS(CPbcItem)))
        return static_cast<const CPbcItem*>(o)->GetLabel();
    return kUnreferenced;
}

CString waitText(int v)
{
    CString s;
    if (v == 0)
        return loadString(IDS_PBC_DONT_WAIT);
    if (v == -1)
        return loadString(IDS_PBC_INFINITE);
    // GetText passes a clamped value, so these tests leave 60 to 2000 for the minutes form.
    if (v >= 1 && v <= 59) {
        s.Format(loadString(IDS_PBC_WAIT), v);
        return s;
    }
    int minutes = 0, seconds = 0;
    SplitMinutesRoundUp(&minutes, &seconds, v);
    s.Format(loadString(IDS_PBC_WAIT_MINUTES), minutes, seconds);
    return s;
}

} // namespace

const char* PbcKindText(int kind)
{
    // The mask drops the PBC_CHAPTER flag: 0x102 becomes 2 and gives "sel".
    switch (kind & 0xFF) {
    case PBC_PLAYLIST:
        return "play";
    case PBC_SELECTION:
        return "sel";
    default:
        return "end";
    }
}

// The total n sets the form, not the number itself: item 3 is "sel03" among 12 and "sel3" among 5,
// and a lone item is plain "sel". A count of -1, when there is no tree window to ask, gives two
// digits. GetLabel appends the dash.
CString PbcNumbered(const char* kindText, int number, int n)
{
    CString s;
    if (n > 9 || n == -1)
        s.Format("%s%02d", kindText, number);
    else if (n == 0 || n == 1)
        s.Format("%s", kindText);
    else
        s.Format("%s%d", kindText, number);
    return s;
}

int CountPbcItems(const CPbcTreeCtrl* tree, int bits)
{
    if (!tree || !tree->m_hWnd)
        return -1;
    return (int)const_cast<CPbcTreeCtrl*>(tree)->SendMessage(PBCM_COUNT, (WPARAM)bits);
}

// ---- CPropertyItem

CPropertyItem::CPropertyItem() = default;

// Records the group but does not join its list; the creator must add the item. A loop starts at 1,
// play once, because 0 means repeat forever.
CPropertyItem::CPropertyItem(DWORD theKind, CProperties* theGroup, CObject* theTarget)
    : kind(theKind)
    , target(theTarget)
    , group(theGroup)
{
    switch (theKind) {
    case PROP_BSN:
    case PROP_LOOP:
    case PROP_JUMP:
        defaultValue = 1;
        break;
    default:
        defaultValue = 0;
    }
    value = defaultValue;
    // The jump timing hangs on sub and is not in the group's list, so FindKind does not reach it
    // and the destructor has to delete it. The recursion ends here, as PROP_JUMP creates no sub.
    if (theKind == PROP_LOOP)
        sub = new CPropertyItem(PROP_JUMP, theGroup);
}

CPropertyItem::~CPropertyItem()
{
    delete sub;
}

bool CPropertyItem::IsValue() const
{
    switch (kind) {
    case PROP_BSN:
    case PROP_WAIT:
    case PROP_LOOP:
    case PROP_PLAYTIME:
    case PROP_AUTOWAIT:
    case PROP_JUMP:
    case PROP_VOLUME:
        return true;
    default:
        return false;
    }
}

bool CPropertyItem::IsReference() const
{
    return !IsValue();
}

// A wait of -1 is legal and means infinite. For example, -5 becomes -1 for a wait but 0 for a
// loop, and 5000 becomes 2000 for a wait and 4369 for a play time. Loop and volume have no upper
// limit; the remaining kinds pass unchanged.
int CPropertyItem::Clamp(int v) const
{
    switch (kind) {
    case PROP_WAIT:
    case PROP_AUTOWAIT:
        return v < -1 ? -1 : v > 2000 ? 2000 : v;
    case PROP_LOOP:
    case PROP_VOLUME:
        return v < 0 ? 0 : v;
    case PROP_PLAYTIME:
        return v < 0 ? 0 : v > 4369 ? 4369 : v;
    default:
        return v;
    }
}

// A value goes back to the default of its kind; a reference loses its target and then reads as
// unreferenced. The jump timing in sub keeps its own value.
void CPropertyItem::Reset()
{
    if (IsValue())
        value = defaultValue;
    else
        target = nullptr;
}

CString CPropertyItem::GetText() const
{
    CString s;
    // value is a public field and can be set without SetValue, so it is clamped again for display.
    const int v = Clamp(value);
    switch (kind) {
    case PROP_BSN:
        s.Format("%d", v);
        return s;
    case PROP_WAIT:
    case PROP_AUTOWAIT:
        return waitText(v);
    case PROP_LOOP:
        if (v == 0)
            return loadString(IDS_PBC_REPEAT_FOREVER);
        if (v == 1)
            return loadString(IDS_PBC_PLAY_ONCE);
        s.Format(loadString(IDS_PBC_PLAY_TIMES), v, "s");
        return s;
    case PROP_PLAYTIME:
        if (v == 0)
            return loadString(IDS_PBC_PLAY_TO_END);
        if (v < 60) {
            s.Format(loadString(IDS_PBC_PLAY_FIRST), v, v == 1 ? "" : "s");
            return s;
        } else {
            int minutes = 0, seconds = 0;
            SplitMinutes(v, &minutes, &seconds);
            s.Format(loadString(IDS_PBC_PLAY_FIRST_MINUTES), minutes, seconds);
            return s;
        }
    case PROP_JUMP:
        s = loadString(v != 0 ? IDS_POP_IMMEDIATE : IDS_POP_DELAYED);
        s.MakeLower();
        return s;
    case PROP_VOLUME:
        if (v == 0)
            return loadString(IDS_PBC_STOP);
        s.Format(loadString(IDS_PBC_SWITCH_VOLUME), v);
        return s;
    default:
        return objectText(target);
    }
}

// ---- CProperties

CProperties::CProperties(DWORD theKind, CPbcItem* theOwner)
    : CObList(10)
    , kind(theKind)
    , owner(theOwner)
{
}

CProperties::~CProperties()
{
    // Shared properties and chapter-bound items belong to others.
    for (POSITION pos = GetHeadPosition(); pos;) {
        CObject* o = GetNext(pos);
        // The group pointer marks ownership: a shared property is listed in two groups but deleted
        // by the one it was created for. The pointer is read from the object itself, so shared
        // properties must still exist when the borrowing group is destroyed.
        if (o && o->IsKindOf(RUNTIME_CLASS(CPropertyItem)) && static_cast<CPropertyItem*>(o)->group == this)
            delete o;
    }
    RemoveAll();
}

CPropertyItem* CProperties::FindKind(DWORD propertyKind) const
{
    CPropertyItem* found = nullptr;
    // The walk cannot be stopped early, so the test on found keeps the first match.
    ForEachProperty([&](CPropertyItem* p) {
        if (!found && p->kind == propertyKind)
            found = p;
    });
    return found;
}

CString CProperties::GetText() const
{
    const char* name = nullptr;
    switch (kind) {
    case GROUP_PLAY_ITEMS:
        name = "Play-Item";
        break;
    case GROUP_SELECTIONS:
        name = "Selection";
        break;
    case GROUP_CHAPTERS:
        name = "Chapter";
        break;
    default:
        return "Properties";
    }
    CString s;
    s.Format("%d %s%s", (int)GetCount(), name, GetCount() == 1 ? "" : "s");
    return s;
}

// ---- CPbcItem

CPbcItem::CPbcItem() = default;

// Builds the groups and properties that the kind calls for, with key as the reference to
// theSource. No GROUP_CHAPTERS group is made here, so Group returns null for it until one is added
// to groups.
CPbcItem::CPbcItem(int theKind, CObject* theSource, CPbcTreeCtrl* theTree, CPbcItem* theOwner)
    : kind(theKind)
    , source(theSource)
    , owner(theOwner)
    , tree(theTree)
{
    switch (theKind & 0xFF) {
    case PBC_PLAYLIST: {
        auto* settings = new CProperties(GROUP_PLAY_SETTINGS, this);
        for (DWORD k : { PROP_PREV, PROP_NEXT, PROP_RETURN, PROP_PLAYTIME, PROP_WAIT, PROP_AUTOWAIT })
            settings->AddTail(static_cast<CObject*>(new CPropertyItem(k, settings)));
        auto* items = new CProperties(GROUP_PLAY_ITEMS, this);
        key = new CPropertyItem(PROP_ITEM, items, theSource);
        key->fixed = TRUE;
        items->AddTail(static_cast<CObject*>(key));
        // The cast picks the right overload: a CProperties is itself a CObList, so without it
        // AddTail would take the CObList* version and append the group's elements instead of the
        // group.
        groups.AddTail(static_cast<CObject*>(settings));
        groups.AddTail(static_cast<CObject*>(items));
        break;
    }
    case PBC_SELECTION: {
        auto* settings = new CProperties(GROUP_SELECTION_SETTINGS, this);
        CProperties* ownerSettings = theOwner ? theOwner->Group(GROUP_SELECTION_SETTINGS) : nullptr;
        for (DWORD k : { PROP_BSN, PROP_PREV, PROP_NEXT, PROP_RETURN, PROP_DEFAULT, PROP_TIMEOUT, PROP_WAIT,
                 PROP_LOOP }) {
            CPropertyItem* shared = nullptr;
            // A chapter-bound selection lists the owner's own property objects, so a change on
            // either side shows in both. PREV and NEXT are separate, because RebuildChapterChain
            // sets them for each chapter.
            if (IsChapter() && ownerSettings && k != PROP_PREV && k != PROP_NEXT)
                shared = ownerSettings->FindKind(k);
            if (shared) {
                settings->AddTail(static_cast<CObject*>(shared));
            } else {
                auto* p = new CPropertyItem(k, settings);
                p->automatic = IsChapter() && (k == PROP_PREV || k == PROP_NEXT);
                settings->AddTail(static_cast<CObject*>(p));
            }
        }
        key = new CPropertyItem(PROP_ITEM, settings, theSource);
        key->fixed = TRUE;
        settings->AddTail(static_cast<CObject*>(key));
        groups.AddTail(static_cast<CObject*>(settings));
        // The selections group is borrowed whole and still names the owner in its owner field,
        // which keeps ~CPbcItem of the chapter from deleting it.
        if (IsChapter() && theOwner && theOwner->Group(GROUP_SELECTIONS)) {
            CProperties* shared = theOwner->Group(GROUP_SELECTIONS);
            groups.AddTail(static_cast<CObject*>(shared));
        } else {
            groups.AddTail(static_cast<CObject*>(new CProperties(GROUP_SELECTIONS, this)));
        }
        break;
    }
    default: {
        auto* settings = new CProperties(0, this);
        settings->AddTail(static_cast<CObject*>(new CPropertyItem(PROP_VOLUME, settings)));
        key = new CPropertyItem(PROP_END_SOURCE, settings, theSource);
        key->fixed = TRUE;
        settings->AddTail(static_cast<CObject*>(key));
        groups.AddTail(static_cast<CObject*>(settings));
        break;
    }
    }
}

CPbcItem::~CPbcItem()
{
    // The chapter-bound selections first: they hold the owner's shared settings.
    if (CProperties* chapters = Group(GROUP_CHAPTERS))
        if (chapters->owner == this) {
            for (POSITION p = chapters->GetHeadPosition(); p;)
                delete chapters->GetNext(p);
            // Needed before the group itself is deleted below: ~CProperties walks the list and
            // would call IsKindOf on deleted chapters.
            chapters->RemoveAll();
        }
    for (POSITION pos = groups.GetHeadPosition(); pos;) {
        auto* g = static_cast<CProperties*>(groups.GetNext(pos));
        if (g->owner == this) // not the owner's group a chapter-bound selection lists
            delete g;
    }
    groups.RemoveAll();
}

// Group and property kinds overlap in value (GROUP_SELECTION_SETTINGS and PROP_PREV are both 2),
// so pass group kinds here and property kinds to FindKind. Null when the item has no such group.
CProperties* CPbcItem::Group(DWORD groupKind) const
{
    for (POSITION pos = groups.GetHeadPosition(); pos;) {
        auto* g = static_cast<CProperties*>(groups.GetNext(pos));
        if (g->kind == groupKind)
            return g;
    }
    return nullptr;
}

CString CPbcItem::KindText() const
{
    return PbcKindText(kind);
}

CString CPbcItem::TargetText() const
{
    return objectText(key ? key->target : nullptr);
}

CString CPbcItem::GetLabel() const
{
    // A chapter is named after its owner: chapter 3 of a media item with 12 entries, under
    // selection 2 of 3, gives "sel2-chapter 03 {...}" with the entry's time in the braces.
    if (IsChapter() && owner) {
        const int n = CountPbcItems(tree, owner->BaseKind());
        CString text = PbcNumbered(owner->KindText(), owner->number, n) + "-chapter";
        auto* entry = key && key->target && key->target->IsKindOf(RUNTIME_CLASS(CEntry))
            ? static_cast<CEntry*>(key->target)
            : nullptr;
        const CMediaItem* media = entry ? entry->owner : nullptr;
        CString format;
        // This builds the format for the next call: %%%sd turns into %02d or %d. The text and the
        // time become part of that format, so neither may contain a percent sign.
        format.Format("%s %%%sd {%s}", (LPCTSTR)text, media && media->GetCount() > 10 ? "02" : "",
            entry ? (LPCTSTR)entry->GetTimeText(TRUE) : "");
        CString label;
        label.Format(format, media ? media->ChapterIndex(entry) + 1 : 0);
        return label;
    }
    const int n = CountPbcItems(tree, BaseKind());
    return PbcNumbered(KindText(), number, n) + "-" + TargetText();
}

// For chapters A and B, A gets PREV = this and NEXT = B, and B gets PREV = A and NEXT = null. The
// links do not follow the list by themselves, so call this after the chapters change. Each chapter
// must have a GROUP_SELECTION_SETTINGS group.
void CPbcItem::RebuildChapterChain()
{
    CProperties* chapters = Group(GROUP_CHAPTERS);
    if (IsChapter() || !chapters)
        return;
    CPbcItem* first = chapters->IsEmpty() ? nullptr : static_cast<CPbcItem*>(chapters->GetHead());
    CPbcItem* before = this;
    for (POSITION pos = chapters->GetHeadPosition(); pos;) {
        auto* chapter = static_cast<CPbcItem*>(chapters->GetNext(pos));
        if (CPropertyItem* prev = chapter->Group(GROUP_SELECTION_SETTINGS)->FindKind(PROP_PREV))
            prev->target = before;
        CPropertyItem* next = before->Group(GROUP_SELECTION_SETTINGS)->FindKind(PROP_NEXT);
        // The owner's NEXT is replaced only while it is empty or already points at the first
        // chapter, so a link set to something else survives. Between chapters NEXT is rewritten
        // each time.
        if (next && (before != this || next->target == nullptr || next->target == first))
            next->target = chapter;
        before = chapter;
    }
    // With no chapters, before is still this and the owner's NEXT is left alone.
    if (before != this)
        if (CPropertyItem* next = before->Group(GROUP_SELECTION_SETTINGS)->FindKind(PROP_NEXT))
            next->target = nullptr;
}
