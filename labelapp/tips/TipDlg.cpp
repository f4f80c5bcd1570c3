/*
 * Shows tips one at a time and resumes in a later dialog where the last one stopped. The
 * constructor does the first read: it takes the position from the profile, drops it if the file's
 * time stamp differs, and puts a tip in m_strTip, which DoDataExchange carries to the text
 * control. OnNextTip fetches further tips through the same GetNextTipString. The destructor stores
 * the reached position, while the start-up choice is written only by OnOK.
 */
#include "labelapp/tips/TipDlg.h"

#include "controls/ProgramFolder.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "resources/zelvane/resource.h"

#include <algorithm>

namespace
{

constexpr const char* kSection = "Tip";
constexpr const char* kStartup = "StartUp";
constexpr const char* kFilePos = "FilePos";
constexpr const char* kTimeStamp = "TimeStamp";

} // namespace

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
ON_BN_CLICKED(IDC_NEXT_TIP, OnNextTip)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* parent, const CString& tipsPath)
    : CDialog(IDD_TIP, parent)
{
    CWinApp* app = AfxGetApp();
    // The key is stored inverted: 0, or no key at all, means tips at start-up, and 1 means none.
    m_bStartup = app->GetProfileInt(kSection, kStartup, 0) == 0 ? 1 : 0;
    long pos = (long)(int)app->GetProfileInt(kSection, kFilePos, 0);

    const CString path = tipsPath.IsEmpty() ? GetProgramDir() + "tips.txt" : tipsPath;
    if (!m_stream.Open(path.str())) {
        m_strTip.LoadString(IDS_FILE_ABSENT);
        return;
    }
    const std::string stamp = m_stream.TimeStamp();
    // A stored position only fits the file it was taken from, so another time stamp sends reading
    // back to the first byte.
    if (stamp != app->GetProfileString(kSection, kTimeStamp, nullptr).str()) {
        app->WriteProfileString(kSection, kTimeStamp, stamp.c_str());
        pos = 0;
    }
    if (!m_stream.Seek(pos)) {
        AfxMessageBox(IDS_CORRUPT_FILE);
        m_stream.Seek(0); // the next tip starts again from the first
        m_bHasTips = true;
        return;
    }
    m_bHasTips = GetNextTipString(m_strTip);
}

CTipDlg::~CTipDlg()
{
    // Without an open file there is no position, and the stored one is left as it is.
    if (m_stream.IsOpen())
        AfxGetApp()->WriteProfileInt(kSection, kFilePos, (int)m_stream.Position());
}

bool CTipDlg::GetNextTipString(CString& tip)
{
    std::string text;
    bool seekFailed = false;
    if (!m_stream.NextTip(text, &seekFailed)) {
        if (seekFailed)
            AfxMessageBox(IDS_CORRUPT_FILE);
        tip.Empty();
        return false;
    }
    tip = text;
    return true;
}

void CTipDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_TIP_STARTUP, m_bStartup);
    DDX_Text(dx, IDC_TIP_TEXT, m_strTip);
}

BOOL CTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The bulb area only gives its rectangle: the dialog paints it.
    if (CWnd* area = GetDlgItem(IDC_TIP_BULB))
        area->ShowWindow(SW_HIDE);
    if (!m_bHasTips)
        GetDlgItem(IDC_NEXT_TIP)->EnableWindow(FALSE);
    return TRUE;
}

void CTipDlg::OnNextTip()
{
    if (!GetNextTipString(m_strTip))
        GetDlgItem(IDC_NEXT_TIP)->EnableWindow(FALSE);
    UpdateData(FALSE);
}

HBRUSH CTipDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (wnd->GetDlgCtrlID() == IDC_TIP_TEXT)
        return (HBRUSH)GetStockObject(WHITE_BRUSH);
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CTipDlg::OnPaint()
{
    // Made before the early return: its constructor and destructor validate the window, without
    // which WM_PAINT would keep coming.
    CPaintDC dc(this);
    CWnd* area = GetDlgItem(IDC_TIP_BULB);
    if (!area)
        return;
    CRect rect;
    area->GetWindowRect(&rect);
    ScreenToClient(&rect);
    dc.FillSolidRect(&rect, RGB(255, 255, 255));

    CBitmap bulb;
    bulb.LoadBitmap(IDB_LIGHTBULB);
    BITMAP info {};
    bulb.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&bulb);
    dc.BitBlt(rect.left, rect.top, std::min<int>(rect.Width(), info.bmWidth), info.bmHeight, &memory, 0, 0,
        SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back before `bulb` is destroyed.
    memory.SelectObject(old);

    CString heading;
    heading.LoadString(IDS_DIDYOUKNOW);
    CRect band(rect.left + info.bmWidth, rect.top, rect.right, rect.top + info.bmHeight);
    dc.DrawText(heading, &band, DT_VCENTER | DT_SINGLELINE);
}

void CTipDlg::OnOK()
{
    CDialog::OnOK();
    // The base call comes first because it transfers the check box into m_bStartup.
    AfxGetApp()->WriteProfileInt(kSection, kStartup, m_bStartup ? 0 : 1);
}
