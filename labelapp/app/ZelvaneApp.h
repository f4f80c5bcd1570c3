#pragma once
// The label designer's application: one running instance, the settings, the document
// template, the main window where it was last closed, and the Tip of the Day.
#include "platform/mfc/afxwin.h"

class CZelvaneApp : public CWinApp
{
public:
    CZelvaneApp();
    ~CZelvaneApp() override;

    BOOL InitInstance() override;
    int Run() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int ExitInstance() override;
    virtual BOOL StartUp();
    void ShowStartupTip();

    afx_msg void OnAbout();
    afx_msg void OnTipOfTheDay();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    DECLARE_MESSAGE_MAP()

public:
    // The name that keeps one instance per user.
    static constexpr const char* kInstanceMutex = "{1AE8DDE7-7D30-44A9-A75E-6F3F864E61ED}";

private:
    HANDLE m_hInstanceMutex = nullptr;
};
