// Property sheets: a dialog window with a tab widget whose pages are child dialogs made from
// their templates (CPropertySheet, CPropertyPage).
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace mfc_internal;

// Runs a modal property sheet: DoModal builds a popup window with a tab widget, one empty frame
// per page and a button row, then spins an event loop until the window is marked as ended. A
// page's window is made only when its tab is first shown, so a null m_hWnd means a page never
// opened, and applying, cancelling and clean-up pass over it. A tab change asks the old page
// through OnKillActive and then tells the new one through OnSetActive; OK and Apply both go
// through applyNow. The pages' modified flags decide whether Apply is enabled. Pages must be added
// before DoModal, where the tabs are built.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage()
    : m_nTemplate(0)
{
}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId)
    , m_nTemplate(templateId)
{
    // With id 0 the caption stays empty, and DoModal then takes the tab title from the template's
    // own caption.
    if (captionId)
        m_strCaption.LoadString(captionId);
}

// The name pointer may carry a numeric resource id instead of text; only then does m_nTemplate get
// a number, and a real name leaves it 0.
CPropertyPage::CPropertyPage(LPCTSTR templateName, UINT captionId)
    : CDialog(templateName)
    , m_nTemplate(IS_INTRESOURCE(templateName) ? (UINT)(uintptr_t)templateName : 0)
{
    if (captionId)
        m_strCaption.LoadString(captionId);
}

BOOL CPropertyPage::OnSetActive()
{
    // The controls are refilled from the members each time the page comes to the front; without a
    // window there are no controls to fill.
    if (m_hWnd)
        UpdateData(FALSE);
    return TRUE;
}

// Reads the controls into the members; FALSE from the validation keeps this tab in front and stops
// applyNow.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}
// Does nothing, so OK on a page does not reach CDialog's handler: closing is the sheet's job, and
// OnApply calls this as the hook for derived pages.
void CPropertyPage::OnOK()
{
}
void CPropertyPage::OnCancel()
{
}
BOOL CPropertyPage::OnApply()
{
    // A page that overrides only OnOK is thus still stored by both OK and Apply.
    OnOK();
    modified_ = false;
    return TRUE;
}
void CPropertyPage::OnReset()
{
    OnCancel();
}
// FALSE from an override keeps the sheet open on Cancel.
BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}
void CPropertyPage::SetModified(BOOL changed)
{
    modified_ = changed;
    // Before AddPage there is no sheet to tell; the flag is kept, and DoModal reads it when it
    // sets up the Apply button.
    if (sheet_)
        sheet_->pageModified();
}
void CPropertyPage::CancelToClose()
{
}

// The widgets and state of one DoModal run; a null tabs means that the sheet is not up.
struct CPropertySheet::Impl {
    QTabWidget* tabs = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* apply = nullptr; // none with PSH_NOAPPLYNOW
    // Stays -1 until a first tab is active; meanwhile the getters answer with start_.
    int active = -1;
    std::vector<QWidget*> holders; // each tab's frame; a page comes into it when first shown
};

CPropertySheet::CPropertySheet()
    : impl_(std::make_unique<Impl>())
{
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent)
    , impl_(std::make_unique<Impl>())
    , start_((int)selectPage)
{
    m_strCaption.LoadString(captionId);
    m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption)
    , m_pParentWnd(parent)
    , impl_(std::make_unique<Impl>())
    , start_((int)selectPage)
{
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() = default;

// The sheet keeps a plain pointer and does not delete the page, so the caller must keep it alive
// through DoModal.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    page->sheet_ = this;
    pages_.push_back(page);
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    // Takes out every entry of this page; a page that is not in the list changes nothing.
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
}

void CPropertySheet::RemovePage(int index)
{
    if (index >= 0 && index < (int)pages_.size())
        pages_.erase(pages_.begin() + index);
}

int CPropertySheet::GetPageCount() const
{
    return (int)pages_.size();
}
CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < (int)pages_.size() ? pages_[(size_t)index] : nullptr;
}
CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(impl_->active >= 0 ? impl_->active : start_);
}
int CPropertySheet::GetActiveIndex() const
{
    return impl_->active >= 0 ? impl_->active : start_;
}
int CPropertySheet::GetPageIndex(CPropertyPage* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : (int)(it - pages_.begin());
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= (int)pages_.size())
        return FALSE;
    // Before the sheet is up the index is only noted, and DoModal opens that tab first.
    if (!impl_->tabs) {
        start_ = index;
        return TRUE;
    }
    // This runs DoModal's tab handler, where the old page may refuse to leave; the TRUE below says
    // only that the index was in range.
    impl_->tabs->setCurrentIndex(index);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    // An unknown page gives index -1, which the other overload turns into FALSE.
    return SetActivePage(GetPageIndex(page));
}

namespace
{

// With PSH_PROPTITLE set, "Display" becomes "Display Properties"; otherwise the caption is used as
// it is.
CString sheetTitle(const CString& caption, DWORD flags)
{
    if (!(flags & PSH_PROPTITLE))
        return caption;
    CString title;
    title.Format("%s Properties", (LPCTSTR)caption);
    return title;
}

} // namespace

void CPropertySheet::SetTitle(LPCTSTR title, UINT style)
{
    m_strCaption = title;
    // Only the PSH_PROPTITLE bit follows style, the others survive: flags 0x81 with style 0 become
    // 0x80, so PSH_NOAPPLYNOW stays.
    m_psh.dwFlags = (m_psh.dwFlags & ~(DWORD)PSH_PROPTITLE) | (style & PSH_PROPTITLE);
    if (m_hWnd)
        SetWindowText(sheetTitle(m_strCaption, m_psh.dwFlags));
}

// Apply is offered while a page says it holds changes.
void CPropertySheet::pageModified()
{
    if (!impl_->apply)
        return;
    bool any = std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->modified_; });
    impl_->apply->setEnabled(any);
}

// The active page checks its fields, then every page made so far applies; all must agree.
BOOL CPropertySheet::applyNow()
{
    // Checking the active page is enough, as pages left earlier had to pass OnKillActive when
    // their tab was changed.
    CPropertyPage* active = GetActivePage();
    if (active && active->m_hWnd && !active->OnKillActive())
        return FALSE;
    // Stops at the first page that refuses; pages before it have already applied and keep their
    // new state.
    for (CPropertyPage* p : pages_)
        if (p->m_hWnd && !p->OnApply())
            return FALSE;
    // Applied: nothing is pending any more, whatever the pages did with their flags.
    for (CPropertyPage* p : pages_)
        p->modified_ = false;
    pageModified();
    return TRUE;
}

void CPropertySheet::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

void CPropertySheet::PressButton(int button)
{
    if (button == PSBTN_OK)
        SendMessage(WM_COMMAND, IDOK);
    else if (button == PSBTN_CANCEL)
        SendMessage(WM_COMMAND, IDCANCEL);
    else if (button == PSBTN_APPLYNOW)
        SendMessage(WM_COMMAND, ID_APPLY_NOW);
}

// OK, Cancel and Apply as commands (PressButton, keys) do what their buttons do.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    QPushButton* button = nullptr;
    // PressButton sends a bare id, whose high word is 0 and so equals BN_CLICKED. The buttons
    // pointer is null outside the modal run, and commands then go to the base class.
    if (impl_->buttons && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDOK:
            button = impl_->buttons->button(QDialogButtonBox::Ok);
            break;
        case IDCANCEL:
            button = impl_->buttons->button(QDialogButtonBox::Cancel);
            break;
        case ID_APPLY_NOW:
            button = impl_->apply;
            break;
        }
    }
    if (!button)
        return CWnd::OnCommand(wParam, lParam);
    // A disabled button swallows its command: it counts as handled, but nothing is clicked.
    if (button->isEnabled())
        button->click();
    return TRUE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    return ::IsDialogMessage(m_hWnd, msg);
}

void CPropertySheet::createPage(int index)
{
    // The frames are fixed when DoModal starts, so a page added while the sheet is up has an index
    // in pages_ but no frame to go into.
    if (index < 0 || index >= (int)pages_.size() || index >= (int)impl_->holders.size())
        return;
    CPropertyPage* page = pages_[(size_t)index];
    // The tab handler calls this on every change; a page already made keeps its window and
    // contents.
    if (page->m_hWnd)
        return;
    page->Create(page->m_lpszTemplateName, this);
    Window* pw = find(page->m_hWnd);
    if (!pw || !pw->widget)
        return;
    pw->style |= WS_CHILD;
    QWidget* holder = impl_->holders[(size_t)index];
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(pw->widget);
    pw->widget->show();
}

// The sheet is a dialog window holding a tab widget; each page is a child dialog made
// from its template when its tab is first shown.
INT_PTR CPropertySheet::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
    // An owner that is already disabled is not ours to enable again, so it is forgotten here and
    // left alone at the end.
    if (ownerHwnd && ::IsWindowEnabled(ownerHwnd))
        ::EnableWindow(ownerHwnd, FALSE);
    else
        ownerHwnd = nullptr;
    std::vector<HWND> owned;
    if (ownerHwnd)
        owned = disableOwnedWindows(ownerHwnd);
    HWND sheet = createWindow(0, "#32770", sheetTitle(m_strCaption, m_psh.dwFlags).str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU, QRect(0, 0, 400, 300), ownerHwnd, 0, nullptr, ownerHwnd);
    Window* sw = find(sheet);
    // Subclassed, so a derived sheet's own message map sees the sheet's messages.
    SubclassWindow(sheet);
    auto* tabs = new QTabWidget(sw->widget);
    impl_->tabs = tabs;
    // Pages are made when first shown, so pages never opened run no code and store nothing;
    // the sheet takes the size of the largest page template.
    int maxW = 0, maxH = 0;
    // Drops the frames of an earlier run, so that frame, tab and page indexes match again.
    impl_->holders.clear();
    for (CPropertyPage* page : pages_) {
        page->m_pParentWnd = this;
        DialogDesc d;
        QString title = qs(page->m_strCaption);
        if (resolveTemplate(page->m_lpszTemplateName, d)) {
            // Template sizes are in dialog units, 4 to a character's width and 8 to its height. A
            // template with a font, cx 200 and cy 100, gives 200*6/4 = 300 by 100*13/8 = 163
            // pixels, rounded.
            int bx = d.hasFont ? 6 : 8, by = d.hasFont ? 13 : 16;
            maxW = std::max(maxW, MulDiv(d.cx, bx, 4));
            maxH = std::max(maxH, MulDiv(d.cy, by, 8));
            if (title.isEmpty())
                title = qs(d.caption.c_str());
        }
        auto* holder = new QWidget;
        impl_->holders.push_back(holder);
        tabs->addTab(holder, title);
    }
    QDialogButtonBox::StandardButtons kinds = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        kinds |= QDialogButtonBox::Apply;
    auto* buttons = new QDialogButtonBox(kinds, sw->widget);
    impl_->buttons = buttons;
    impl_->apply = buttons->button(QDialogButtonBox::Apply);
    if (impl_->apply) {
        // Sets the button's first state: disabled unless some page was marked as modified before
        // the sheet opened.
        pageModified();
        QObject::connect(impl_->apply, &QPushButton::clicked, [this] { applyNow(); });
    }
    auto* layout = new QVBoxLayout(sw->widget);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    HWND h = sheet;
    // OK closes only when the active page's fields are valid and every page applies, as
    // the class library's sheet stays open on a page that refuses.
    QObject::connect(buttons, &QDialogButtonBox::accepted, [this, h] {
        if (applyNow())
            ::EndDialog(h, IDOK);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, [this, h] {
        // All pages are asked before any is reset, so a refusal leaves every page untouched.
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd && !p->OnQueryCancel())
                return;
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd)
                p->OnReset();
        ::EndDialog(h, IDCANCEL);
    });
    // Connected after the tabs were added, so the change signal of the first addTab does not open
    // a page here.
    QObject::connect(tabs, &QTabWidget::currentChanged, [this, tabs](int index) {
        // A page whose fields do not validate keeps the focus: its tab comes back.
        if (impl_->active >= 0 && impl_->active < (int)pages_.size() && impl_->active != index
            && !pages_[(size_t)impl_->active]->OnKillActive()) {
            // Without the blocker this handler would run again for the returning tab, and its
            // OnSetActive would overwrite the rejected input with the old member values.
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(impl_->active);
            return;
        }
        impl_->active = index;
        createPage(index);
        if (index >= 0 && index < (int)pages_.size())
            pages_[(size_t)index]->OnSetActive();
    });
    sw->widget->resize(maxW + 40, maxH + 90);
    // A start of 7 with three pages opens tab 2; the inner max keeps the upper bound at 0 when
    // there are no pages, as std::clamp needs.
    tabs->setCurrentIndex(std::clamp(start_, 0, std::max(0, (int)pages_.size() - 1)));
    // If the wanted tab was already current, setCurrentIndex sent no signal, so the first page is
    // opened by hand.
    if (impl_->active < 0 && !pages_.empty()) {
        impl_->active = tabs->currentIndex();
        createPage(impl_->active);
        pages_[(size_t)impl_->active]->OnSetActive();
    }
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    QEventLoop loop;
    // The window is looked up again around each pass, because it may be destroyed while the loop
    // runs and the old pointer would dangle.
    while ((sw = find(sheet)) && !sw->dlgEnded) {
        sw->modalLoop = &loop;
        loop.exec();
        if ((sw = find(sheet)))
            sw->modalLoop = nullptr;
    }
    // A window that vanished without a result counts as cancelled.
    INT_PTR result = (sw = find(sheet)) ? sw->dlgResult : IDCANCEL;
    // Cleared before the windows go, so that a SetModified or a command during teardown finds no
    // button to touch.
    impl_->buttons = nullptr;
    impl_->apply = nullptr;
    for (HWND o : owned)
        if (find(o))
            ::EnableWindow(o, TRUE);
    if (ownerHwnd && find(ownerHwnd))
        ::EnableWindow(ownerHwnd, TRUE);
    for (CPropertyPage* p : pages_)
        if (p->m_hWnd)
            p->DestroyWindow();
    DestroyWindow();
    // With these reset, SetActivePage only notes a start tab again and the same sheet can be run
    // once more.
    impl_->tabs = nullptr;
    impl_->active = -1;
    return result;
}
