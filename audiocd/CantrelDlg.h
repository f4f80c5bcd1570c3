#pragma once
// The audio-CD burner's main dialog: the track list kept by the writer control, the drive and
// speed lists, burning, erasing and the writer's events, the preview, skins, help and About.
#include "audiocd/BurnProgress.h"
#include "controls/BurnState.h"
#include "controls/DiscTimeRuler.h"
#include "controls/IconButton.h"
#include "controls/LongWork.h"
#include "controls/ShadedProgress.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/outside/player/Mp3Play.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "writer/hosted/CDWriterXP.h"

#include <vector>

class CAddReport;
class CPreviewQueue;

// Runs the adds that arrived while an add was under way.
#define WM_RUN_QUEUED_ADDS (WM_APP + 0x31)

class CCantrelDlg : public CDialog
{
public:
    enum { IDD = 102 };
    static constexpr UINT kCancelTimer = 1001;
    static constexpr UINT kCancelTimerMs = 200;

    explicit CCantrelDlg(CWnd* parent = nullptr);
    ~CCantrelDlg() override;

    // ---- Track list (TrackListUi.cpp)
    void RefreshTrackList();
    void FillDriveList();
    void FillSpeedList();
    // Adds the files and playlists of one Add Music or drop at the end of the list, their files
    // opened away from the window's thread (which keeps answering; the dialog takes no input
    // meanwhile); an add that arrives meanwhile waits its turn. What cannot be added is said in
    // one message at the end.
    void AddPathList(const std::vector<CString>& paths);
    void ShowAddReport(const CAddReport& report);
    // An add or other long work is under way.
    bool LongWorkRunning() const { return m_longWork.Running(); }
    void SetupImageList();
    void SetupButtons();

    // ---- Burning (BurnUi.cpp)
    void EnableDriveControls(BOOL enable);
    static CString FormatFileError(LONG kind, LPCTSTR file);

    // ---- Controls and state the tests read
    CDiscTimeRuler& Ruler() { return m_ruler; }
    CShadedProgressCtrl& Progress() { return m_progress; }
    CListCtrl& List() { return m_list; }
    CComboBox& SpeedBox() { return m_speedBox; }
    CComboBox& DriveBox() { return m_driveBox; }
    CCDWriterXP& Writer() { return m_writer; }
    // The hidden player control of the preview.
    CMp3Play& Player() { return m_player; }
    // The preview's queue; null once the dialog is destroyed.
    CPreviewQueue* PreviewQueue() const { return m_pPreviewQueue; }
    CBurnProgress& BurnProgress() { return m_burnProgress; }
    int SelectedDrive() const { return m_nSelectedDrive; }
    int Skin() const { return m_nSkin; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // ---- Handlers of the buttons, menus, lists and controls
    // Skins, help and About (CantrelDlg.cpp).
    afx_msg void OnSkinMenu();
    afx_msg void OnSkinNone();
    afx_msg void OnSkinDenvior();
    afx_msg void OnSkinXPlus();
    afx_msg void OnSkinKormo();
    afx_msg void OnHelpMenu();
    afx_msg void OnHelpContent();
    afx_msg void OnReportBugs();
    afx_msg void OnAbout();
    afx_msg void OnNothing();
    // Track list.
    afx_msg void OnAddMusic();
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg LRESULT OnRunQueuedAdds(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDeleteTracks();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSelchangeDrive();
    afx_msg void OnSelchangeSpeed();
    afx_msg void OnListRClick(NMHDR* header, LRESULT* result);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu);
    afx_msg void OnUpdateTrackCommand(CCmdUI* ui);
    void OnTrackListed(LPCTSTR path, LONG unused1, LONG length, LONG unused2, short index);
    // Burning and erasing.
    afx_msg void OnBurn();
    afx_msg void OnErase();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    void OnEraseComplete();
    void OnWriteCancelled();
    void OnWriteComplete();
    void OnTrackWriteStart(short track, LONG size);
    void OnWriteProgress(short track, LONG done, short buffer);
    void OnWriteError(LONG unused, LONG code);
    void OnClosingTrack(short track);
    void OnFileError(LONG kind, LPCTSTR file);
    // Preview.
    afx_msg void OnPlayStop();
    afx_msg void OnUpdatePlay(CCmdUI* ui);
    void OnPlayEnded();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override { }
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    // Sets the play button's icon and tooltip after a start or a stop.
    void SetPlayButton(bool playing);

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // AddPathList once no other add holds it.
    void AddPathsNow(const std::vector<CString>& paths);
    // Loads and applies skin 1 to 3 to every dialog and this one, and keeps it as the setting.
    void ApplySkin(int skin);

    // Controls, in declaration order.
    CDiscTimeRuler m_ruler { CDiscTimeRuler::kFrames };
    CIconButton m_aboutButton, m_skinButton, m_playButton, m_burnButton, m_moveUpButton;
    CIconButton m_moveDownButton, m_helpButton, m_eraseButton, m_removeButton, m_addButton;
    CShadedProgressCtrl m_progress;
    CListCtrl m_list;
    CComboBox m_speedBox;
    CComboBox m_driveBox;
    CCDWriterXP m_writer;
    CString m_strStatus;
    CMp3Play m_player;
    CPreviewQueue* m_pPreviewQueue = nullptr;
    int m_bBurnProof = 1;
    int m_bCacheFile = 1;
    int m_nSkin = 1;
    HANDLE m_hEraseEvent = nullptr;
    int m_nSelectedDrive = -1;
    // The track count and the size of the track being written, for the progress bar.
    CBurnProgress m_burnProgress;
    int m_bConfirmDelete = 1;
    HICON m_hIcon = nullptr;
    // A file error's box was shown for the running write: its WriteError shows none.
    bool m_bFileErrorShown = false;
    // The add under way, and those that wait for it.
    CLongWork m_longWork { *this, WM_RUN_QUEUED_ADDS };
};
