/*
 * Declares a tabbed sheet and the pages it shows, which work as a pair through friendship. The
 * sheet holds the list of pages and drives their virtual hooks: activation, leaving, applying and
 * cancelling. A page holds a pointer back, through which SetModified makes the sheet recompute its
 * Apply button. Callers construct both, call AddPage for each page and then DoModal, whose result
 * is the code the sheet was ended with.
 */
#pragma once
// Property sheets with pages (CPropertySheet, CPropertyPage).
#include "platform/mfc/dialogs/Dialog.h"

#include <memory>
#include <vector>

class CPropertySheet;

// The sheet header flags the sheet reads.
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_NOAPPLYNOW 0x00000080

struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCTSTR pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
};

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCTSTR templateName, UINT captionId = 0);
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual void OnOK() override;
    virtual void OnCancel() override;
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    void SetModified(BOOL changed = TRUE);
    void CancelToClose();
    CString m_strCaption;
    // The numeric template id, or 0 for a page made by default or from a text name.
    UINT m_nTemplate;

private:
    friend class CPropertySheet;
    // Set by AddPage; null until then.
    CPropertySheet* sheet_ = nullptr;
    bool modified_ = false;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    // Defined in the source file, where Impl is a complete type, as the unique_ptr needs.
    ~CPropertySheet() override;
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    int GetPageIndex(CPropertyPage* page);
    void SetTitle(LPCTSTR title, UINT style = 0);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    void PressButton(int button);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    // dwFlags: PSH_NOAPPLYNOW leaves the Apply button out; PSH_PROPTITLE makes the title
    // "<caption> Properties". The pages and the parent are the sheet's own members.
    PROPSHEETHEADER m_psh;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // Borrowed pointers in tab order: a page's position here is also its tab index.
    std::vector<CPropertyPage*> pages_;
    // The tab to open first, from the constructor or an early SetActivePage; DoModal clamps it to
    // the pages there are.
    int start_ = 0;
    void createPage(int index);
    void pageModified();
    BOOL applyNow();
    friend class CPropertyPage;
};

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5

// Must fit in 16 bits, as OnCommand compares it with the low word of wParam.
#define ID_APPLY_NOW 0x3021
