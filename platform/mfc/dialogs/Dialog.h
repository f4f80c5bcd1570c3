/*
 * Couples a window object to the dialog manager: a template is chosen by a constructor,
 * InitModalIndirect or a Create call, and the window is then built from it. DoModal blocks until
 * EndDialog is called, while Create returns at once with a modeless window. During creation
 * OnInitDialog fills the controls from the members, and OnOK reads them back before it closes the
 * dialog.
 */
#pragma once
// CDialog: modal and modeless dialogs from resource or in-memory templates.
#include "platform/mfc/wnd/Wnd.h"

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent = nullptr, void* = nullptr);
    BOOL InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    BOOL MapDialogRect(LPRECT rect) const;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont* font);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL CheckAutoCenter() { return TRUE; }
    BOOL ExecuteDlgInit(LPCTSTR templateName);

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    // Set by InitModalIndirect and not owned; DoModal prefers it to m_lpszTemplateName.
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    friend struct CWndInternals;
    UINT m_nTemplateId = 0;
};
