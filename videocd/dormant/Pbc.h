#pragma once
// Dormant: the program never opens or runs this code.
// Playback control: the PBC items of the project model with their property groups and
// properties (the tree view that shows and edits them is CPbcTreeCtrl).
#include "platform/mfc/afxarch.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

class CPbcItem;
class CProperties;
class CPbcTreeCtrl;
class CPbcList;

// PBC item kinds.
enum : int {
    PBC_PLAYLIST = 1,
    PBC_SELECTION = 2,
    PBC_END = 4,
    PBC_CHAPTER = 0x100, // a selection bound to one chapter of a media item
};

// Property and group kinds.
enum : DWORD {
    PROP_BSN = 0x1,
    PROP_PREV = 0x2,
    PROP_NEXT = 0x4,
    PROP_RETURN = 0x8,
    PROP_DEFAULT = 0x10,
    PROP_TIMEOUT = 0x20,
    PROP_WAIT = 0x40,
    PROP_LOOP = 0x80,
    PROP_ITEM = 0x100,
    PROP_PLAYTIME = 0x200,
    PROP_AUTOWAIT = 0x400,
    PROP_JUMP = 0x800,
    PROP_VOLUME = 0x2000,
    PROP_END_SOURCE = 0x4000,
    PROP_REFERENCE = 0x8000,

    GROUP_PLAY_SETTINGS = 0x1,
    GROUP_SELECTION_SETTINGS = 0x2,
    GROUP_PLAY_ITEMS = 0x10,
    GROUP_SELECTIONS = 0x20,
    GROUP_CHAPTERS = 0x40,
};

class CPropertyItem : public CObject
{
    DECLARE_SERIAL(CPropertyItem)
public:
    CPropertyItem();
    CPropertyItem(DWORD kind, CProperties* group, CObject* target = nullptr);
    ~CPropertyItem() override;

    bool IsValue() const;
    bool IsReference() const;
    // Keeps a value within the kind's range.
    int Clamp(int value) const;
    void SetValue(int theValue) { this->value = Clamp(theValue); }
    void Reset();
    // The row text.
    CString GetText() const;

    DWORD kind = 0;
    int value = 0;
    int defaultValue = 0;
    CObject* target = nullptr;
    CPropertyItem* sub = nullptr; // the loop's jump timing
    CProperties* group = nullptr;
    BOOL fixed = FALSE; // the key reference: never deleted
    BOOL automatic = FALSE; // set by the chapter chain
    int images[4] = {};
};

class CProperties : public CObList
{
    DECLARE_DYNAMIC(CProperties)
public:
    CProperties(DWORD kind, CPbcItem* owner);
    ~CProperties() override;

    bool AcceptsReferences() const { return kind == GROUP_PLAY_ITEMS || kind == GROUP_SELECTIONS; }
    CPropertyItem* FindKind(DWORD propertyKind) const;
    // Calls `f` with each property of the group (the chapter-bound items of group 0x40 are
    // no properties and are skipped).
    template <typename F> void ForEachProperty(F f) const
    {
        for (POSITION pos = GetHeadPosition(); pos;) {
            CObject* o = GetNext(pos);
            if (o && o->IsKindOf(RUNTIME_CLASS(CPropertyItem)))
                f(static_cast<CPropertyItem*>(o));
        }
    }
    // The group row's text.
    CString GetText() const;

    DWORD kind;
    CPbcItem* owner;
    BOOL sharedGroup = FALSE; // the owner's group, listed again by a chapter-bound selection
};

class CPbcItem : public CObject
{
    DECLARE_SERIAL(CPbcItem)
public:
    CPbcItem();
    // A PBC item of `kind` for `source`; a chapter-bound selection gets its owner.
    CPbcItem(int kind, CObject* source, CPbcTreeCtrl* tree, CPbcItem* owner = nullptr);
    ~CPbcItem() override;

    int BaseKind() const { return kind & 0xFF; }
    bool IsChapter() const { return (kind & PBC_CHAPTER) != 0; }
    CProperties* Group(DWORD groupKind) const;
    CString KindText() const;
    CString TargetText() const;
    CString GetLabel() const;
    // Links the chapter-bound selections of group 0x40 into a chain.
    void RebuildChapterChain();

    int kind = 0;
    CString name;
    int number = 0;
    CObject* source = nullptr;
    CPbcItem* owner = nullptr; // of a chapter-bound selection
    CProperties* owningGroup = nullptr;
    CPbcTreeCtrl* tree = nullptr;
    int hasChapters = 0;
    BOOL pendingRefresh = FALSE;
    CPropertyItem* key = nullptr;
    CObList groups; // CProperties*, in row order
};

// Number of PBC items whose kind has any of `bits` (all for 0), or -1 without a tree.
int CountPbcItems(const CPbcTreeCtrl* tree, int bits);
// "play", "sel", "end".
const char* PbcKindText(int kind);
// The label text of a kind and number among n items: "%s%02d-", "%s-" or "%s%d-".
CString PbcNumbered(const char* kindText, int number, int n);
