/*
 * Moves settings between theSettings and three dialog pages. Each page copies them into its
 * members or controls in OnInitDialog, shows them with UpdateData(FALSE), and writes them back
 * when the sheet closes with OK: the first two pages in OnOK, the third in OnApply. DoDataExchange
 * does the transfer in both directions, and a refused field stops the first two pages from storing
 * anything. Nothing here writes the file, so new values stay in memory until a later save.
 */
#include "labelapp/app/SettingsSheet.h"

#include "labelapp/settings/AppSettings.h"
#include "labelapp/settings/PasswordScramble.h"
#include "resources/zelvane/resource.h"

IMPLEMENT_DYNCREATE(CMyPropertyPage1, CPropertyPage)
IMPLEMENT_DYNCREATE(CMyPropertyPage2, CPropertyPage)
IMPLEMENT_DYNCREATE(CMyPropertyPage3, CPropertyPage)
IMPLEMENT_DYNCREATE(CMyPropertyPage4, CPropertyPage)
IMPLEMENT_DYNAMIC(CMyPropertySheet, CPropertySheet)

// Printer alignment.

CMyPropertyPage1::CMyPropertyPage1()
    : CPropertyPage(IDD_PROPPAGE_ALIGNMENT)
{
}

void CMyPropertyPage1::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SPIN_EXPAND_WIDTH, m_spinExpandWidth);
    DDX_Control(dx, IDC_SPIN_EXPAND_HEIGHT, m_spinExpandHeight);
    DDX_Control(dx, IDC_SPIN_OFFSET_Y, m_spinOffsetY);
    DDX_Control(dx, IDC_SPIN_OFFSET_X, m_spinOffsetX);
    // Each field within the spin arrows' range: a value beyond it is refused with the class
    // library's range message, not stored.
    const int low = CAppSettings::kMinAlignment, high = CAppSettings::kMaxAlignment;
    // A range check must directly follow its own DDX_Text, because on failure the focus goes to
    // the control exchanged last.
    DDX_Text(dx, IDC_EXPAND_HEIGHT, m_nExpandHeight);
    DDV_MinMaxInt(dx, m_nExpandHeight, low, high);
    DDX_Text(dx, IDC_EXPAND_WIDTH, m_nExpandWidth);
    DDV_MinMaxInt(dx, m_nExpandWidth, low, high);
    DDX_Text(dx, IDC_OFFSET_X, m_nOffsetX);
    DDV_MinMaxInt(dx, m_nOffsetX, low, high);
    DDX_Text(dx, IDC_OFFSET_Y, m_nOffsetY);
    DDV_MinMaxInt(dx, m_nOffsetY, low, high);
}

BOOL CMyPropertyPage1::OnInitDialog()
{
    // The base call runs DoDataExchange and attaches the spin controls, so it must come before
    // SetRange. The zeros it puts into the fields are replaced by UpdateData(FALSE) below.
    CPropertyPage::OnInitDialog();
    m_nOffsetX = theSettings.m_nOffsetX;
    m_nOffsetY = theSettings.m_nOffsetY;
    m_nExpandWidth = theSettings.m_nExpandWidth;
    m_nExpandHeight = theSettings.m_nExpandHeight;
    for (CSpinButtonCtrl* spin : { &m_spinExpandWidth, &m_spinExpandHeight, &m_spinOffsetY, &m_spinOffsetX })
        spin->SetRange(-100, 100);
    UpdateData(FALSE);
    return TRUE;
}

void CMyPropertyPage1::OnOK()
{
    // Nothing is copied unless all four fields pass, so theSettings does not get half of the page.
    if (!UpdateData(TRUE))
        return;
    theSettings.m_nOffsetX = m_nOffsetX;
    theSettings.m_nOffsetY = m_nOffsetY;
    theSettings.m_nExpandWidth = m_nExpandWidth;
    theSettings.m_nExpandHeight = m_nExpandHeight;
    CPropertyPage::OnOK();
}

// Internet connection.

BEGIN_MESSAGE_MAP(CMyPropertyPage2, CPropertyPage)
ON_BN_CLICKED(IDC_USE_PROXY, UpdateControls)
ON_BN_CLICKED(IDC_AUTHENTICATION, UpdateControls)
ON_EN_CHANGE(IDC_PROXY_PASSWORD, OnPasswordChange)
END_MESSAGE_MAP()

CMyPropertyPage2::CMyPropertyPage2()
    : CPropertyPage(IDD_PROPPAGE_INTERNET)
{
}

void CMyPropertyPage2::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROXY_PASSWORD, m_editPassword);
    DDX_Control(dx, IDC_PROXY_USER, m_editUserName);
    DDX_Control(dx, IDC_AUTHENTICATION, m_checkAuthentication);
    DDX_Control(dx, IDC_PROXY_SERVER, m_editProxyServer);
    DDX_Control(dx, IDC_PROXY_PORT, m_editPort);
    DDX_Check(dx, IDC_USE_PROXY, m_bUseProxy);
    DDX_Text(dx, IDC_PROXY_PASSWORD, m_strPassword);
    DDX_Text(dx, IDC_PROXY_PORT, m_nPort);
    DDV_MinMaxInt(dx, m_nPort, CAppSettings::kMinPort, CAppSettings::kMaxPort);
    DDX_Text(dx, IDC_PROXY_SERVER, m_strProxyServer);
    DDX_Text(dx, IDC_PROXY_USER, m_strUserName);
    DDX_Check(dx, IDC_AUTHENTICATION, m_bAuthentication);
}

BOOL CMyPropertyPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_bUseProxy = theSettings.m_bUseProxy;
    m_bAuthentication = theSettings.m_bUseAuthentication;
    m_strUserName = theSettings.GetProxyUserName();
    m_strProxyServer = theSettings.GetProxyAddress();
    m_nPort = theSettings.m_nProxyPort;
    m_strPassword = theSettings.GetProxyPassword();
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

void CMyPropertyPage2::OnPasswordChange()
{
    // The settings keep at most kMaxPasswordBytes bytes: the entry stops at whole characters
    // within them, so what is shown is what is kept.
    CString text;
    m_editPassword.GetWindowText(text);
    const std::string kept = zelvane::CutAtCharacter(text.str(), zelvane::kMaxPasswordBytes);
    if (kept.size() != size_t(text.GetLength())) {
        // Setting the text raises EN_CHANGE again; that second call finds the lengths equal and
        // stops.
        m_editPassword.SetWindowText(kept.c_str());
        // SetSel counts characters while kept holds UTF-8 bytes, so bytes of the form 10xxxxxx are
        // not counted: 61 C3 A9 is three bytes but two characters, and the caret goes to 2.
        int characters = 0;
        for (char c : kept)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        m_editPassword.SetSel(characters, characters);
    }
}

void CMyPropertyPage2::UpdateControls()
{
    // A port that does not read (its message shown) leaves every field as typed.
    const BOOL read = UpdateData(TRUE);
    // The buttons are asked directly, since a refused port ends the exchange before
    // m_bAuthentication is read.
    const BOOL proxy = IsDlgButtonChecked(IDC_USE_PROXY) ? TRUE : FALSE;
    m_editPort.EnableWindow(proxy);
    m_editProxyServer.EnableWindow(proxy);
    m_checkAuthentication.EnableWindow(proxy);
    // User name and password need both boxes: with the proxy off they are disabled even if
    // authentication is ticked.
    const BOOL credentials = proxy && IsDlgButtonChecked(IDC_AUTHENTICATION) ? TRUE : FALSE;
    m_editUserName.EnableWindow(credentials);
    m_editPassword.EnableWindow(credentials);
    // Writing the members back after a failed read would replace what was typed with older values.
    if (read)
        UpdateData(FALSE);
}

void CMyPropertyPage2::OnOK()
{
    // A refused port keeps the whole page from being stored.
    if (!UpdateData(TRUE))
        return;
    theSettings.m_strProxyPassword = m_strPassword;
    theSettings.m_bUseProxy = m_bUseProxy;
    theSettings.m_bUseAuthentication = m_bAuthentication;
    theSettings.m_strProxyUserName = m_strUserName;
    theSettings.m_strProxyAddress = m_strProxyServer;
    theSettings.m_nProxyPort = m_nPort;
    CPropertyPage::OnOK();
}

// Default print options.

BEGIN_MESSAGE_MAP(CMyPropertyPage3, CPropertyPage)
ON_BN_CLICKED(IDC_BORDER_SOLID, OnBorderStyle)
ON_BN_CLICKED(IDC_BORDER_DASHED, OnBorderStyle)
END_MESSAGE_MAP()

CMyPropertyPage3::CMyPropertyPage3()
    : CPropertyPage(IDD_PROPPAGE_DEFAULT)
{
}

void CMyPropertyPage3::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // The colour's value and the line style are not exchanged here: OnInitDialog sets them on the
    // controls and OnApply reads them back.
    DDX_Control(dx, IDC_BORDER_COLOR, m_btnBorderColor);
    DDX_Check(dx, IDC_PRINT_BACK, m_bPrintBack);
    DDX_Check(dx, IDC_PRINT_BORDER, m_bPrintBorder);
    DDX_Check(dx, IDC_PRINT_DISC, m_bPrintDisc);
    DDX_Check(dx, IDC_PRINT_FRONT_INSIDE, m_bPrintFrontInside);
}

BOOL CMyPropertyPage3::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_bPrintBorder = theSettings.m_bPrintBorder;
    m_bPrintBack = theSettings.m_bPrintBack;
    m_bPrintDisc = theSettings.m_bPrintDisc;
    m_bPrintFrontInside = theSettings.m_bPrintFrontInside;
    // Style 0 is solid and anything else shows as dashed. OnApply stores only 0 or 1, so a saved 3
    // appears as dashed and becomes 1 on OK.
    CheckRadioButton(IDC_BORDER_SOLID, IDC_BORDER_DASHED,
        theSettings.m_nBorderLineStyle == 0 ? IDC_BORDER_SOLID : IDC_BORDER_DASHED);
    m_btnBorderColor.SetColor(theSettings.m_crBorderLine);
    UpdateData(FALSE);
    return TRUE;
}

void CMyPropertyPage3::OnBorderStyle()
{
    // The radio buttons check themselves.
}

BOOL CMyPropertyPage3::OnApply()
{
    // Only check boxes are exchanged, so there is no typed value to refuse.
    UpdateData(TRUE);
    theSettings.m_bPrintBorder = m_bPrintBorder;
    theSettings.m_bPrintBack = m_bPrintBack;
    theSettings.m_bPrintDisc = m_bPrintDisc;
    theSettings.m_bPrintFrontInside = m_bPrintFrontInside;
    theSettings.m_crBorderLine = m_btnBorderColor.GetColor();
    theSettings.m_nBorderLineStyle = IsDlgButtonChecked(IDC_BORDER_SOLID) ? 0 : 1;
    return CPropertyPage::OnApply();
}

CMyPropertyPage4::CMyPropertyPage4()
    : CPropertyPage(IDD_PROPPAGE_EMPTY)
{
}

// The sheet.

BEGIN_MESSAGE_MAP(CMyPropertySheet, CPropertySheet)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CMyPropertySheet::CMyPropertySheet(CWnd* parent)
    : CPropertySheet(IDS_PROPSHT_CAPTION, parent, 0)
{
    // AddPage keeps pointers, so the pages are members of the sheet. A page gets its window when
    // first shown, and OK reaches only pages that have one: settings on an unopened tab stay as
    // they were.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
}

void CMyPropertySheet::OnShowWindow(BOOL show, UINT status)
{
    CPropertySheet::OnShowWindow(show, status);
    // Set once the sheet is built, so it replaces the caption along with the text PSH_PROPTITLE
    // adds.
    SetWindowText("Settings...");
}
