/*
 * One exchange object is handed through a series of DDX_ and DDV_ calls, and its direction flag
 * decides whether values are read from the controls or shown in them. Preparing a control records
 * it in the object, and Fail uses that record to return the focus to the bad input. The order of
 * calls therefore matters: a DDV_ check belongs straight after the DDX_ of the same control.
 */
#pragma once
// Dialog data exchange and validation: DDX_* and DDV_* between a dialog's controls and its
// members (DoDataExchange).
#include "platform/mfc/wnd/Wnd.h"

class CDataExchange
{
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    void Fail(); // throws CUserException after focusing the last prepared control

    // TRUE reads the controls into the members and checks them; FALSE shows the members, and Fail
    // then does nothing.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    // Tells Fail that the control understands EM_SETSEL and can have its text selected.
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLen);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
