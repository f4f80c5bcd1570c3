#pragma once
// The data-disc burner's main dialog over the CD-writer control: drives and speeds, the disc
// layout shown one folder at a time, its editing, adding and copying, burning, erasing, ISO
// files and session import, skins, help and About.
#include "controls/AboutLinks.h"
#include "controls/BurnState.h"
#include "controls/DiscCapacityBar.h"
#include "controls/IconButton.h"
#include "controls/LongWork.h"
#include "controls/PleaseWaitDlg.h"
#include "controls/ShadedProgress.h"
#include "datadisc/DiscFolderList.h"
#include "datadisc/DiscPathCombo.h"
#include "datadisc/FileExplorerDlg.h"
#include "datadisc/LabelEditState.h"
#include "datadisc/LayoutCopyState.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "writer/hosted/CDWriterXP.h"

#include <functional>
#include <vector>

// Runs the adds that arrived while long work ran.
#define WM_RUN_QUEUED_ADDS (WM_APP + 0x31)

class CTessalyDlg : public CDialog
{
public:
    explicit CTessalyDlg(CWnd* parent = nullptr);
    ~CTessalyDlg() override;

    enum { IDD = 102 };
    // The longest volume label a disc keeps whole: Joliet's 16 characters.
    static constexpr int kVolumeLabelLimit = 16;

    // ---- navigation and editing (TessalyDlg.cpp, LayoutEditing.cpp)
    void ShowDiscFolder(const CString& folder);
    void Refresh();
    void UpdateDiscInfo();
    void EnableDriveControls(BOOL enable);
    void SetupButtons();
    void FillDriveList();
    void FillSpeedList();
    void UpdateUpButton();
    CString MakeNewFolderPath();

    // ---- adding, copying and pasting (LayoutTransfer.cpp)
    // Adds the paths of one drop, paste or File Explorer import: local folders are read away
    // from the window's thread, one question comes before files imported from the disc are
    // replaced, and one box says what was left out.
    void AddPathList(const std::vector<CString>& paths);
    void CopyLayoutFolder(const CString& source);
    // The copy-mode branch of LayoutEntryListed: re-adds the entry under the copy target.
    void CopyListedEntry(LPCTSTR entryPath, LPCTSTR name, LPCTSTR localPath, BOOL folder);

    // ---- long work (controls/LongWork.h)
    // Runs `work` on a thread of its own and returns when it is done; meanwhile the window's
    // thread handles its messages (the dialog paints, the writer's events arrive) and the
    // dialog takes no input.
    void RunLongWork(const std::function<void()>& work) { m_longWork.Run(work); }
    bool LongWorkRunning() const { return m_longWork.Running(); }

    // ---- burning (Burning.cpp)
    void StartWriteSteps();
    void EraseThenBurn();
    void PlaceProgress(int widthLess);
    void BringStatusBack();
    static CString FormatFileError(long kind, LPCTSTR file);
    // The text for a file error of a kind the program does not handle.
    static CString FileErrorNotImplementedText();

    // ---- state and controls the tests and the other dialogs read
    CCDWriterXP& Writer() { return m_writer; }
    CDiscFolderList& List() { return m_list; }
    const CDiscFolderList& List() const { return m_list; }
    CComboBox& DriveCombo() { return m_driveCombo; }
    CComboBox& SpeedCombo() { return m_speedCombo; }
    CDiscPathCombo& PathCombo() { return m_pathCombo; }
    CIconButton& UpButton() { return m_btnUp; }
    CShadedProgressCtrl& Progress() { return m_progress; }
    // The File Explorer dialog once Add Files made it; null before.
    CFileExplorerDlg* ExplorerDlg() const { return m_pExplorerDlg; }
    // The box shown while a burn or an import prepares; null when none is up.
    CPleaseWaitDlg* PleaseWaitDlg() const { return m_pPleaseWaitDlg; }
    // The disc folder the list shows.
    const CString& DiscFolder() const { return m_strDiscFolder; }
    int SelectedDrive() const { return m_nSelectedDrive; }
    int Skin() const { return m_nSkin; }
    const CLabelEditState& LabelEdit() const { return m_labelEdit; }
    const CLayoutCopyState& LayoutCopy() const { return m_layoutCopy; }

    // Accelerators first; Esc and Enter go nowhere.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // Commands of the buttons, menus and combo boxes.
    afx_msg void OnSelchangeDrive();
    afx_msg void OnSelchangeSpeed();
    afx_msg void OnSelchangePath();
    afx_msg void OnVolumeLabelChange();
    afx_msg void OnUpFolder();
    afx_msg void OnNewFolder();
    afx_msg void OnDeleteItems();
    afx_msg void OnRename();
    afx_msg void OnSelectAll();
    afx_msg void OnReverseSelect();
    afx_msg void OnAddFiles();
    afx_msg void OnCopy();
    afx_msg void OnCut();
    afx_msg void OnPaste();
    afx_msg void OnBurn();
    afx_msg void OnErase();
    afx_msg void OnIsoMenu();
    afx_msg void OnSaveToIso();
    afx_msg void OnBurnFromIso();
    afx_msg void OnImportFromDisc();
    afx_msg void OnSkinMenu();
    afx_msg void OnSkinNone();
    afx_msg void OnSkinDenvior();
    afx_msg void OnSkinXPlus();
    afx_msg void OnSkinKromo();
    afx_msg void OnHelpMenu();
    afx_msg void OnHelpContent();
    afx_msg void OnReportBugs();
    afx_msg void OnAbout();

    // Writer events.
    void OnClosingDisc();
    void OnClosingSession();
    void OnEraseComplete();
    void OnWriteCancelled();
    void OnWriteComplete();
    void OnWritePreparing();
    void OnTrackWriteStart(short track, LONG size);
    void OnWriteProgress(short track, LONG done, short buffer);
    void OnWriteError(LONG unused, LONG code);
    void OnLayoutEntryListed(LPCTSTR unused, LPCTSTR entryPath, LPCTSTR name, LPCTSTR localPath, BOOL folder,
        DATE modified, LONG size);
    void OnFileError(LONG kind, LPCTSTR file);

    // Opens a disc folder as a double-click on its row does.
    void OpenRow(int row);

    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override { }
    void OnCancel() override;

    afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    // Why a rename or a new folder's name was refused.
    CString RenameRefusal(const CString& newName);
    afx_msg void OnUpdateRename(CCmdUI* ui);
    afx_msg void OnListRClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnAddLocalPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunQueuedAdds(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnUpdateHasRows(CCmdUI* ui);
    afx_msg void OnUpdatePaste(CCmdUI* ui);
    afx_msg void OnUpdateSaveToIso(CCmdUI* ui);
    afx_msg void OnUpdateImport(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // The selected rows' records, in list order.
    std::vector<DiscListRow*> SelectedRows() const;
    void ApplySkin(int skin);
    void StartLabelEdit(int row, const CString& name);
    float LayoutMegabytes();
    float FreeMegabytes();
    // AddPathList once no long work and no other add holds it.
    void AddPathsNow(const std::vector<CString>& paths);
    // The box of what the add left out, when it left out anything.
    void ReportLeftOut();

    // The copy of layout folders through the clipboard.
    CLayoutCopyState m_layoutCopy;
    CDiscCapacityBar m_capacityBar;
    CIconButton m_btnAbout;
    CIconButton m_btnSkin;
    CIconButton m_btnIso;
    CIconButton m_btnBurn;
    CIconButton m_btnHelp;
    CIconButton m_btnErase;
    CIconButton m_btnAddFiles;
    CStatic m_folderCount;
    CStatic m_fileCount;
    CStatic m_sizeText;
    CIconButton m_btnNewFolder;
    CIconButton m_btnDelete;
    CIconButton m_btnUp;
    CShadedProgressCtrl m_progress;
    CDiscFolderList m_list;
    CComboBox m_speedCombo;
    CComboBox m_driveCombo;
    CDiscPathCombo m_pathCombo;
    CString m_strVolumeLabel = "New Disk";
    CCDWriterXP m_writer;
    int m_bBurnProof = 1;
    int m_bCacheImageFile = 1;
    int m_bCloseDisk = 1;
    int m_bLongName = 1;
    int m_nSkin = 1;
    HACCEL m_hAccel = nullptr;
    HANDLE m_hEraseEvent = nullptr;
    CFileExplorerDlg* m_pExplorerDlg = nullptr;
    int m_nSelectedDrive = -1;
    CString m_strDiscFolder = "\\";
    // What the list's in-place name edit stands for.
    CLabelEditState m_labelEdit;
    int m_nTrackCount = 1;
    int m_nTrackSize = 0;
    int m_bConfirmDelete = 1;
    // A file's error shown during the running write: the WriteError that ends it says nothing
    // more. And the file error a refused start told, whose FileError event then shows nothing.
    BOOL m_bWriteFileErrorShown = FALSE;
    CString m_toldFileError;
    CPleaseWaitDlg* m_pPleaseWaitDlg = nullptr;
    HICON m_hIcon = nullptr;
    // Long work under way, and the adds that wait for it (or for the add under way).
    CLongWork m_longWork { *this, WM_RUN_QUEUED_ADDS };
    // What the add under way left out so far.
    writer::LeftOutList m_addLeftOut;
};
