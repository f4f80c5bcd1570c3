/*
 * Declares a sheet that owns its pages, and pages that edit copies of the settings. The copies are
 * only working values between OnInitDialog and OK, so Cancel has nothing to undo.
 */
#pragma once
// The Settings sheet: printer alignment, the CDDB proxy and the default print options, written
// into theSettings when the sheet closes with OK (the file follows when the frame closes).
#include "labelapp/propbar/ColorButton.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/UpDown.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/PropertySheet.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CMyPropertyPage1 : public CPropertyPage
{
    DECLARE_DYNCREATE(CMyPropertyPage1)
public:
    CMyPropertyPage1();
    CSpinButtonCtrl m_spinExpandWidth, m_spinExpandHeight, m_spinOffsetY, m_spinOffsetX;
    // DoDataExchange keeps these four between CAppSettings::kMinAlignment and kMaxAlignment when
    // it reads the fields.
    int m_nExpandHeight = 0;
    int m_nExpandWidth = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;

    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};

class CMyPropertyPage2 : public CPropertyPage
{
    DECLARE_DYNCREATE(CMyPropertyPage2)
public:
    CMyPropertyPage2();
    // The controls are attached by DoDataExchange, so they can be used only after the base
    // OnInitDialog has run.
    CEdit m_editPassword, m_editUserName;
    CButton m_checkAuthentication;
    CEdit m_editProxyServer, m_editPort;
    int m_bUseProxy = 0;
    CString m_strPassword;
    int m_nPort = 0;
    CString m_strProxyServer;
    CString m_strUserName;
    int m_bAuthentication = 0;

    // Runs on a click of either check box and once from OnInitDialog, to enable just the fields
    // that apply.
    afx_msg void UpdateControls();
    // Runs at each change of the password field, including those the program makes itself.
    afx_msg void OnPasswordChange();
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

class CMyPropertyPage3 : public CPropertyPage
{
    DECLARE_DYNCREATE(CMyPropertyPage3)
public:
    CMyPropertyPage3();
    // Holds the chosen border colour itself; no member of the page mirrors it.
    CColorButton m_btnBorderColor;
    int m_bPrintBack = 0;
    int m_bPrintBorder = 0;
    int m_bPrintDisc = 0;
    int m_bPrintFrontInside = 0;

    // Stores the page here, where the other two use OnOK; the base OnApply comes last.
    BOOL OnApply() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBorderStyle();
    DECLARE_MESSAGE_MAP()
};

class CMyPropertyPage4 : public CPropertyPage
{
    DECLARE_DYNCREATE(CMyPropertyPage4)
public:
    CMyPropertyPage4();
};

class CMyPropertySheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CMyPropertySheet)
public:
    explicit CMyPropertySheet(CWnd* parent = nullptr);

    CMyPropertyPage1 m_page1;
    CMyPropertyPage2 m_page2;
    CMyPropertyPage3 m_page3;
    CMyPropertyPage4 m_page4;

protected:
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()
};
