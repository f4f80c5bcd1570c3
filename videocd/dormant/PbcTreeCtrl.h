#pragma once
// Dormant: the program never opens or runs this code.
// The tree view of the playback control: the rows of the PBC items, their groups and
// properties, and the messages the PBC dialogs send it.
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/controls/TreeView.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"
#include "videocd/dormant/Pbc.h"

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
    explicit CMpgData(CObject* theObject = nullptr)
        : object(theObject)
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

class CPbcTreeCtrl : public CTreeCtrl
{
public:
    explicit CPbcTreeCtrl(CPbcList* list = nullptr);
    ~CPbcTreeCtrl() override;

    void SetList(CPbcList* theList) { this->list = theList; }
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
