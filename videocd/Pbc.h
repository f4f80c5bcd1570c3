#pragma once
// Playback control: the PBC items of the project model with their property groups, and the
// tree view that shows and edits them.
#include "platform/mfc/afx.h"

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

// Window messages of the tree (WM_USER based numbers).
enum : UINT {
    PBCM_REMOVED = 0x403,
    PBCM_CHANGED = 0x405,
    PBCM_EDIT = 0x406,
    PBCM_COUNT = 0x407,
    PBCM_DELETE = 0x409,
    PBCM_SET_VALUE = 0x40A,
    PBCM_RESET_VALUE = 0x40B,
    PBCM_MOVE = 0x40C,
    PBCM_ASK_CHAPTERS = 0x419,
    PBCM_REFRESH_CHAPTERS = 0x41A,
    PBCM_CONTROL_KEY = 0x41B,
};

// Commands the tree enables and greys.
enum : UINT {
    ID_PBC_CHANGE_VALUE = 139,
    ID_PBC_RESET_VALUE = 140,
    ID_PBC_DELETE = 141,
    ID_PBC_INSERT = 366,
};

// The edit request of message 0x406 (eight words: row, action, object, source, one unused
// word, count, retarget flag, value).
struct PbcEditRequest {
    HTREEITEM targetRow; // or null
    int32_t action; // 0..9
    CObject* object;
    CObject* source;
    int32_t unused;
    int32_t count;
    int32_t retarget;
    int32_t value;
};

// An MPEG data record a parent window can answer 0x419 with: it carries a media object.
class CMpgData : public CObject
{
    DECLARE_DYNAMIC(CMpgData)
public:
    explicit CMpgData(CObject* object = nullptr)
        : object(object)
    {
    }
    CObject* object;
};

// lParam of 0x40A with wParam 1 and of 0x40C.
struct PbcRowValue {
    HTREEITEM row;
    int value;
};
struct PbcRowMove {
    HTREEITEM row;
    HTREEITEM target;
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
    void SetValue(int value) { this->value = Clamp(value); }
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

class CPbcTreeCtrl : public CTreeCtrl
{
public:
    explicit CPbcTreeCtrl(CPbcList* list = nullptr);
    ~CPbcTreeCtrl() override;

    void SetList(CPbcList* list) { this->list = list; }
    int Count(int bits) const;
    void Renumber();
    void RefreshLabels();
    HTREEITEM RowOf(const CObject* object, HTREEITEM start = TVI_ROOT) const;
    HTREEITEM InsertItemRows(CPbcItem* item, HTREEITEM after);
    void RefreshRows(CPbcItem* item);
    CObject* RowObject(HTREEITEM row) const;
    // The command states of the current row: change, reset, delete, insert.
    void CommandStates(BOOL* change, BOOL* reset, BOOL* remove, BOOL* insert) const;

    CPbcList* list;
    BOOL hasEnd = FALSE;
    HTREEITEM current = nullptr;
    PbcEditRequest pending {};
    PbcRowMove pendingMove {};

    // Handlers (public for the tests).
    LRESULT OnEdit(WPARAM mode, LPARAM request);
    LRESULT OnCount(WPARAM bits, LPARAM);
    LRESULT OnRemoved(WPARAM mode, LPARAM object);
    LRESULT OnChanged(WPARAM mode, LPARAM object);
    LRESULT OnDelete(WPARAM, LPARAM);
    LRESULT OnSetValue(WPARAM mode, LPARAM data);
    LRESULT OnResetValue(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM mode, LPARAM data);
    LRESULT OnRefreshChapters(WPARAM mode, LPARAM item);

protected:
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    void runRequest(const PbcEditRequest& request);

public:
    void addChapterSelections(CPbcItem* item, int count);

private:
    void removeItem(CPbcItem* item);
    void rebuildRows(CPbcItem* item);
    void updateCommands();
    CProperties* selectedGroup(CPropertyItem** after) const;
};
