#pragma once
// Tip of the Day: one tip from "tips.txt" beside the program; the profile's "Tip" section
// keeps the next tip's position, the start-up choice and the file's time stamp.
#include "labelapp/tips/TipFile.h"
#include "platform/mfc/afxwin.h"

class CTipDlg : public CDialog
{
public:
    // `tipsPath` empty: "tips.txt" in the program's folder.
    explicit CTipDlg(CWnd* parent = nullptr, const CString& tipsPath = CString());
    ~CTipDlg() override;

    int m_bStartup = 1;
    CString m_strTip;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnNextTip();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    // Fills `tip`; false (and "Next Tip" off) when the file holds no tip to show.
    bool GetNextTipString(CString& tip);

    zelvane::TipFile m_stream;
    bool m_bHasTips = false;
};
