#pragma once
// The S/VCD burner's main window: the movie list, the drives, the disc jobs and the image
// making.
#include "engine/jobs/CdrEngine.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/outside/VcdImager.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "videocd/dialogs/Components.h"
#include "videocd/dormant/MenuPage.h"
#include "videocd/jobs/DiscRoad.h"
#include "videocd/jobs/DriveChoice.h"
#include "videocd/jobs/ImagerReport.h"
#include "videocd/jobs/JobProgress.h"
#include "videocd/jobs/NextStep.h"
#include "videocd/project/MovieList.h"
#include "videocd/project/Settings.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CVcdList;
class CMediaList;
class CStepProgressDlg;
class CWriteProgressDlg;
class CCheckFilesDlg;

// Private messages of the main window.
#define WM_MORVELL_SETUP_BUTTONS 0x92F // runs the button set-up again
#define WM_MORVELL_JOB_DONE (WM_APP + 0x22) // wParam job serial, lParam result

// The window handle the menu-still worker reports to.
extern HWND g_mainWindow;
// The imager's registered message "vqVCDxBuild_Selvarin_Finished".
extern UINT g_imagerMessage;

class CVqCDRDlg : public CBitmapBgDialog
{
public:
    // Loads `settings` from "Morvell.ini" now and saves them when it is destroyed; the
    // command line's movie opens the list.
    CVqCDRDlg(MorvellSettings& settings, const MorvellCommandLine& commandLine, CWnd* parent = nullptr);
    ~CVqCDRDlg() override;

    enum { IDD = 102 };

    // ---- Part of the window (VqCDRDlg.cpp)
    void SetupButtons();
    void EnableMainWindow(BOOL enable);
    void PumpMessage();

    // ---- Movie list (MovieListUi.cpp)
    int AddMovieFile(int row, const char* path);
    int CheckMovieType(const char* path);
    int GetMpegDuration(const char* path, double* seconds);
    void AppendMovie(const MovieRecord* record) { m_movies.Append(*record); }
    MovieRecord* MovieAt(int n) const { return m_movies.At(n); }
    void SwapMovies(int a, int b) { m_movies.Swap(a, b); }
    void RemoveMovie(int n) { m_movies.Remove(n); }
    void ClearMovies() { m_movies.Clear(); }
    int SetMovieStill(int n, const char* path) { return m_movies.SetStill(n, path ? path : ""); }
    void SwapRows(int a, int b);
    const CMovieList& Movies() const { return m_movies; }
    int TotalSeconds() const { return totalSeconds; }

    // ---- Disc jobs (DiscJobs.cpp)
    void StartJob(int operation);
    void BurnDisc();
    void StopCdrThread();
    // The copy road after the Copy dialog chose its drives.
    void StartCopy(const CopyChoice& choice);
    void ReadDiscToImage();
    void CopyCheckDestination();
    void CopyEraseDestination();
    void CopyReadSource();
    void CopyWriteDestination();
    int ChooseCuePath();
    int ChooseImageFile();
    int ChooseTocPath();

    // ---- Image making (ImageMaker.cpp)
    void WriteVcdXml();
    int MakeImageFile();

    // ---- Menu stills (MenuStills.cpp)
    int MakeMenuStills();
    // Cells and arrows of page `page` of a `width` x `height` menu listing `movieCount` movies.
    static MenuPageLayout LayoutMenuPage(int page, int movieCount, int width, int height);
    void DrawMenuPage(CDC* dc, int page, int width, int height, const MenuPageLayout& layout);

    // The models the window drives (the tests drive them too).
    DriveChoice& Drives() { return m_drives; }
    const DriveChoice& Drives() const { return m_drives; }
    DiscRoad& Road() { return m_road; }
    const DiscRoad& Road() const { return m_road; }
    const JobProgress& Progress() const { return m_progress; }

    // 2 VCD, 3 SVCD.
    int VideoType() const { return videoType; }
    // WM_CLOSE came: OnOK and OnCancel end the dialog.
    bool Closing() const { return closing; }
    // The VideoCD description last written for the imager.
    const std::string& XmlPath() const { return xmlPath; }
    // The counter of the menu-still step's first part, -1 while it does not run.
    int StillProgress() const { return stillProgress.load(); }
    // The open progress dialogs, null when none.
    const CStepProgressDlg* StepDialog() const { return stepDialog; }
    const CWriteProgressDlg* WriteDialog() const { return writeDialog; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClose();
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg LRESULT OnSetupButtonsMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnCdrLog(WPARAM level, LPARAM data);
    afx_msg LRESULT OnImagerNotify(WPARAM kind, LPARAM data);
    afx_msg LRESULT OnJobDone(WPARAM operation, LPARAM result);

    // Buttons, combo boxes and commands.
    afx_msg void OnAddFiles();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveTop();
    afx_msg void OnMoveDown();
    afx_msg void OnMoveBottom();
    afx_msg void OnRemove();
    afx_msg void OnClearList();
    afx_msg void OnClearListCommand();
    afx_msg void OnOpenList();
    afx_msg void OnSaveList();
    afx_msg void OnSaveListCommand();
    afx_msg void OnDeviceChange();
    afx_msg void OnVideoTypeChange();
    afx_msg void OnBurn();
    afx_msg void OnBurnAndSaveImage();
    afx_msg void OnBurnFromImage();
    afx_msg void OnGenerateImageFromList();
    afx_msg void OnGenerateImageFromDisc();
    afx_msg void OnErase();
    afx_msg void OnDiscInfo();
    afx_msg void OnCopyDisc();
    afx_msg void OnCommandsButton();
    afx_msg void OnHelp();
    afx_msg void OnHomePage();
    afx_msg void OnAbout();

private:
    void buildProject();
    void listDrives();
    void saveList(const char* title);
    void openList();
    // Shows the step's box and runs what follows.
    void follow(const NextStep& next);
    void handleImageFiles(NextStep::Files files);
    // A burn's second pass: the image in place written again or as chosen, or one made from
    // the movie list and written.
    void writeImageInPlace();
    void makeImageAndWrite();
    // The image files go unless they were asked for.
    void deleteImageFiles();
    // Ends a retry that will not write: the image made for it goes unless it was asked for.
    void dropRetryImage();
    // At most 98 movies, every one there and named so the imager can take it, a label the disc
    // can hold; for a burn each movie fills a track and all fit the probed disc. The image's
    // size goes to `imageBytes`.
    bool checkMoviesBeforeImaging(uint64_t* imageBytes);
    // Runs the imager on a thread of its own while the window's messages keep flowing; false
    // when the thread could not start.
    bool runImager(VqVCDxBuildProc build, const VcdImagerArgs& args, int* result);
    // The image files as they are now, to be written; unchanged since then?
    void noteImage();
    bool imageUnchanged();
    void openWriteDialog(const char* caption);
    void closeWriteDialog();
    void closeStepDialog();
    void postJob();
    // Shows what a job's report changes in the open progress dialogs.
    void show(const JobProgress::View& view);
    // Selects drive `device` (1-based) in the drive box and takes it for the jobs.
    void chooseDrive(int device);
    bool driveMissing(const char* text);

    MorvellSettings& m_settings;
    const MorvellCommandLine m_commandLine;
    DriveChoice m_drives;
    DiscRoad m_road;
    JobProgress m_progress;
    int videoType = 2;
    HANDLE engineThread = nullptr;
    DWORD engineThreadId = 0;
    BOOL closing = FALSE;
    BOOL buttonsReady = FALSE;
    int warnCount = 0; // warnings of the running probe

    // Image making.
    std::string systemId;
    std::string publisher;
    std::string xmlPath;
    ImagerReport imagerReport; // what the imager said in the last build
    outside::FileStamp imageStamps[2]; // the image files as they were written last

    // Open progress dialogs (at most one of each kind).
    CStepProgressDlg* stepDialog = nullptr;
    CWriteProgressDlg* writeDialog = nullptr;
    CCheckFilesDlg* checkDialog = nullptr;

    // Menu-still step.
    std::atomic<int> stillProgress { -1 };

    // Project model.
    CVcdList* project = nullptr;
    CMediaList* mediaList = nullptr;

    // Controls.
    CListCtrl m_list;
    CIconButton m_addButton, m_upButton, m_topButton, m_downButton, m_bottomButton, m_removeButton;
    CIconButton m_clearButton, m_openButton, m_saveButton;
    CIconButton m_burnButton, m_commandsButton, m_eraseButton, m_discInfoButton, m_copyButton;
    CIconButton m_helpButton, m_homeButton, m_aboutButton;
    CDiscTimeRuler m_ruler;
    CEdit m_volumeEdit;
    CComboBox m_deviceBox;
    CComboBox m_videoTypeBox;

    CMovieList m_movies;
    int totalSeconds = 0;
    HICON m_icon = nullptr;
    CImageList m_arrowImages;
    CImageList m_thumbImages;

    DECLARE_MESSAGE_MAP()
};

// The name of the program's temporary image (".cue" and ".bin").
extern const char kTemporaryImage[];
// Where the program's temporary images go (with a trailing '/'): the program folder while it
// can be written and has room for `bytes`, else the user's cache folder, else a folder of the
// user's own in the temporary folder. Empty when none can hold them; `why` then says what
// stands in the way of each (read-only, full).
std::string ImageFolder(uint64_t bytes = 0, std::string* why = nullptr);
// Removes the temporary images and copies that an earlier run left behind (it was killed).
void RemoveStaleImages();
