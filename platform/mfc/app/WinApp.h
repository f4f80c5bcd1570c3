#pragma once
// The application: CWinThread and CWinApp, the program's entry, and the application-wide
// helpers (message boxes, string resources, window classes).
#include "platform/mfc/wnd/CmdTarget.h"

class CWnd;
class CDocTemplate;
class CDocument;

class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PumpMessage();
    CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    DWORD m_nThreadID = 0;
};

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
    DECLARE_MESSAGE_MAP()
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override;
    // Count 0: the main window and its bars, and the windows it owns (floating bars), update
    // their commands' state (WM_IDLEUPDATECMDUI).
    BOOL OnIdle(LONG count) override;
    int Run() override;

    HICON LoadIcon(LPCTSTR name) const;
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCTSTR name) const;
    HCURSOR LoadCursor(LPCTSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCTSTR name) const;
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    void SetDialogBkColor(COLORREF = 0, COLORREF = 0) { }
    virtual void DoWaitCursor(int code);
    // The command line (frame/CommandLine.cpp): each argument of __argv into `info`, then
    // what it asks for. ProcessShellCommand is FALSE when the program should end (the file did
    // not open, or the command is done, as printing is).
    void ParseCommandLine(class CCommandLineInfo& info);
    BOOL ProcessShellCommand(class CCommandLineInfo& info);
    // Shell integration needs no registration here: opening a document from the desktop goes
    // through the command line. Both do nothing.
    void EnableShellOpen() { }
    void RegisterShellFileTypes(BOOL compat = FALSE) { (void)compat; }
    void UnregisterShellFileTypes() { }
    // Print Setup (ID_FILE_PRINT_SETUP): chooses the printer the application prints on.
    void OnFilePrintSetup();

    // The profile (app/Profile.cpp): with a registry key, the user's registry under
    // Software\<key>\<application name>\<section>; without, the INI file m_pszProfileName.
    void SetRegistryKey(LPCTSTR key);
    void SetRegistryKey(UINT keyStringId);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    // The caller frees *data with delete[].
    BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

    // The recent-file list (app/RecentFiles.cpp), kept in the profile's "Recent File List".
    void LoadStdProfileSettings(UINT maxMRU = 4);
    int GetRecentFileCount() const { return (int)recentFiles_.GetSize(); }
    CString GetRecentFile(int index) const;
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
    afx_msg BOOL OnOpenRecentFile(UINT id);

    // Documents (app/DocManager.cpp). The application owns its templates.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // Opens the file in the first template whose document type fits (the first template
    // otherwise); null when it could not be read.
    virtual CDocument* OpenDocumentFile(LPCTSTR path);
    virtual void AddToRecentFileList(LPCTSTR path);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL open, CDocTemplate* docTemplate);
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;

private:
    CString appName_, exeName_, cmdLine_;
    CPtrList templates_;
    CString registryKey_, profileName_;
    CStringArray recentFiles_;
    UINT maxRecentFiles_ = 0;
    void saveRecentFiles();
    LPCTSTR iniName();
    void deleteDocTemplates();
    friend int AfxWinMain(int, char**);
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
// Handles what is waiting for the GUI thread (window events, posted and sent messages,
// timers) without waiting. A loop that must keep the windows alive while it works calls this:
// PeekMessage/DispatchMessage alone see only the thread's message queue.
BOOL AfxPumpMessage();
// The same after waiting until something arrives: the step of a modal tracking loop (a
// drag that follows the mouse until the button is released).
BOOL AfxWaitAndPumpMessage();
CWnd* AfxGetMainWnd();
// Sockets need no start-up here; TRUE.
BOOL AfxSocketInit(void* data = nullptr);

// The wait cursor while the object lives.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCTSTR AfxGetAppName();
// The program's entry: runs the application object's InitInstance, then its Run unless
// InitInstance returned FALSE, then ExitInstance.
int AfxWinMain(int argc, char** argv);
// Command-line arguments as the programs read them (__argc / __argv).
extern int __argc;
extern char** __argv;

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);
void AfxFormatString1(CString& out, UINT id, LPCTSTR s1);
void AfxFormatString2(CString& out, UINT id, LPCTSTR s1, LPCTSTR s2);
BOOL AfxExtractSubString(CString& out, LPCTSTR full, int index, char sep = '\n');
LPCTSTR AfxRegisterWndClass(
    UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
BOOL AfxDeferRegisterClass(int);
void AfxEnableControlContainer();
BOOL AfxInitRichEdit();
