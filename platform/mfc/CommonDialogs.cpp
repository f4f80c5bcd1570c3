// File dialogs, the folder chooser and property sheets.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <deque>

using namespace mfc_internal;

namespace
{

std::deque<std::vector<std::string>>& fileScript()
{
    static std::deque<std::vector<std::string>> q;
    return q;
}
bool& fileScriptActive()
{
    static bool b = false;
    return b;
}
std::vector<mfc_testing::FileDialogCall>& fileCalls()
{
    static std::vector<mfc_testing::FileDialogCall> v;
    return v;
}

// "Text (*.txt; *.TXT)|*.txt; *.TXT|All|*.*||" to Qt's "Text (*.txt *.TXT);;All (*.*)".
QString qtFilter(const char* filter, bool nulSeparated)
{
    if (!filter)
        return QString();
    std::vector<std::string> parts;
    if (nulSeparated) {
        for (const char* p = filter; *p; p += strlen(p) + 1)
            parts.push_back(p);
    } else {
        std::string s = filter, cur;
        for (char c : s) {
            if (c == '|') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            parts.push_back(cur);
    }
    QStringList out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        QString name = qs(parts[i].c_str());
        QString patterns = qs(parts[i + 1].c_str());
        patterns.replace(';', ' ');
        patterns = patterns.simplified();
        int paren = (int)name.indexOf('(');
        if (paren >= 0)
            name = name.left(paren).trimmed();
        out << name + " (" + patterns + ")";
    }
    return out.join(";;");
}

// Runs the dialog (or the script) and fills the OPENFILENAME as the platform does.
BOOL runFileDialog(LPOPENFILENAME ofn, bool open)
{
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    QString filter = qtFilter(ofn->lpstrFilter, true);
    std::vector<std::string> chosen;
    if (fileScriptActive()) {
        fileCalls().push_back({ open, ofn->lpstrTitle ? ofn->lpstrTitle : "", us(filter), (UINT)ofn->Flags });
        if (!fileScript().empty()) {
            chosen = fileScript().front();
            fileScript().pop_front();
        }
    } else {
        Window* ow = find(ofn->hwndOwner);
        QWidget* parent = ow && ow->widget ? ow->widget->window() : nullptr;
        QString title = qs(ofn->lpstrTitle ? ofn->lpstrTitle : (open ? "Open" : "Save As"));
        QString start = qs(ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "");
        QString initial = qs(ofn->lpstrFile);
        if (!initial.isEmpty())
            start = start.isEmpty() ? initial : start + "/" + initial;
        QFileDialog dlg(parent, title, start, filter);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (open)
            dlg.setFileMode(
                (ofn->Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        else
            dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->Flags & OFN_OVERWRITEPROMPT));
        if (ofn->lpstrDefExt && *ofn->lpstrDefExt)
            dlg.setDefaultSuffix(qs(ofn->lpstrDefExt));
        HWND top = ow ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
        bool reenable = top && IsWindowEnabled(top);
        if (reenable)
            EnableWindow(top, FALSE);
        bool ok = dlg.exec() == QDialog::Accepted;
        if (reenable && find(top))
            EnableWindow(top, TRUE);
        if (ok)
            for (const QString& f : dlg.selectedFiles())
                chosen.push_back(us(f));
    }
    if (chosen.empty())
        return FALSE;
    // One file: its path. Several: the folder, then each name, NUL separated, NUL ended.
    std::string out;
    WORD offset = 0;
    if (chosen.size() == 1) {
        out = chosen[0];
        size_t slash = out.find_last_of('/');
        offset = (WORD)(slash == std::string::npos ? 0 : slash + 1);
        out.push_back('\0');
    } else {
        std::string dir = chosen[0].substr(0, chosen[0].find_last_of('/'));
        out = dir;
        out.push_back('\0');
        offset = (WORD)out.size();
        for (const auto& f : chosen) {
            out += f.substr(f.find_last_of('/') + 1);
            out.push_back('\0');
        }
    }
    out.push_back('\0');
    if (out.size() > ofn->nMaxFile)
        return FALSE; // FNERR_BUFFERTOOSMALL: the buffer cannot hold the names
    memcpy(ofn->lpstrFile, out.data(), out.size());
    ofn->nFileOffset = offset;
    std::string name = chosen[0].substr(chosen[0].find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    ofn->nFileExtension = (WORD)(chosen.size() > 1 || dot == std::string::npos ? 0 : offset + dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        size_t n = std::min(name.size(), (size_t)ofn->nMaxFileTitle - 1);
        memcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

} // namespace

void mfc_testing::scriptFileDialogs(const std::vector<std::vector<std::string>>& answers)
{
    fileScript().assign(answers.begin(), answers.end());
    fileCalls().clear();
    fileScriptActive() = true;
}

std::vector<mfc_testing::FileDialogCall> mfc_testing::fileDialogCalls()
{
    return fileCalls();
}

BOOL GetOpenFileName(LPOPENFILENAME ofn)
{
    return runFileDialog(ofn, true);
}
BOOL GetSaveFileName(LPOPENFILENAME ofn)
{
    return runFileDialog(ofn, false);
}

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(
    BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_ofn {}
    , m_bOpenFileDialog(openFileDialog)
{
    m_pParentWnd = parent;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = file_;
    m_ofn.nMaxFile = sizeof file_;
    m_ofn.lpstrFileTitle = title_;
    m_ofn.nMaxFileTitle = sizeof title_;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = defExt;
    if (fileName)
        snprintf(file_, sizeof file_, "%s", fileName);
    if (filter) {
        // The class library's '|' separators become the platform's NULs.
        filter_ = filter;
        filter_.Replace('|', '\0');
        m_ofn.lpstrFilter = filter_;
    }
}

INT_PTR CFileDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner ? owner->m_hWnd : nullptr;
    BOOL ok = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0
        && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == '\0') {
        POSITION p = GetStartPosition();
        return p ? GetNextPathName(p) : CString();
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString p = GetPathName();
    int s = p.ReverseFind('/');
    return s >= 0 ? p.Mid(s + 1) : p;
}

CString CFileDialog::GetFileExt() const
{
    CString n = GetFileName();
    int d = n.ReverseFind('.');
    return d >= 0 ? n.Mid(d + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString n = GetFileName();
    int d = n.ReverseFind('.');
    return d >= 0 ? n.Left(d) : n;
}

CString CFileDialog::GetFolderPath() const
{
    CString p = GetPathName();
    int s = p.ReverseFind('/');
    return s >= 0 ? p.Left(s) : CString();
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* buf = m_ofn.lpstrFile;
    const char* p = reinterpret_cast<const char*>(pos);
    bool multi = m_ofn.nFileOffset > 0 && buf[m_ofn.nFileOffset - 1] == '\0';
    if (!multi) {
        pos = nullptr;
        return CString(buf);
    }
    if (p == buf)
        p = buf + m_ofn.nFileOffset;
    CString path = CString(buf) + "/" + p;
    const char* next = p + strlen(p) + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return path;
}

// ---- folder chooser ----

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* bi)
{
    if (!bi)
        return nullptr;
    std::string chosen;
    if (fileScriptActive()) {
        fileCalls().push_back({ true, bi->lpszTitle ? bi->lpszTitle : "", "<folder>", bi->ulFlags });
        if (!fileScript().empty()) {
            if (!fileScript().front().empty())
                chosen = fileScript().front()[0];
            fileScript().pop_front();
        }
    } else {
        Window* ow = find(bi->hwndOwner);
        QWidget* parent = ow && ow->widget ? ow->widget->window() : nullptr;
        QString dir = QFileDialog::getExistingDirectory(parent, qs(bi->lpszTitle), QString(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        chosen = us(dir);
    }
    if (chosen.empty())
        return nullptr;
    if (bi->pszDisplayName) {
        std::string name = chosen.substr(chosen.find_last_of('/') + 1);
        size_t n = std::min(name.size(), (size_t)MAX_PATH - 1);
        memcpy(bi->pszDisplayName, name.data(), n);
        bi->pszDisplayName[n] = '\0';
    }
    char* copy = static_cast<char*>(malloc(chosen.size() + 1));
    memcpy(copy, chosen.c_str(), chosen.size() + 1);
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path)
{
    if (!pidl || !path)
        return FALSE;
    const char* s = reinterpret_cast<const char*>(pidl);
    size_t n = std::min(strlen(s), (size_t)MAX_PATH - 1);
    memcpy(path, s, n);
    path[n] = '\0';
    return TRUE;
}

void CoTaskMemFree(void* p)
{
    free(p);
}

// ---- property sheets ----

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
    if (captionId)
        m_strCaption.LoadString(captionId);
}

CPropertyPage::CPropertyPage(LPCTSTR templateName, UINT captionId)
    : CDialog(templateName)
    , m_nTemplate(IS_INTRESOURCE(templateName) ? (UINT)(uintptr_t)templateName : 0)
{
    if (captionId)
        m_strCaption.LoadString(captionId);
}

BOOL CPropertyPage::OnSetActive()
{
    if (m_hWnd)
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}
void CPropertyPage::OnOK()
{
}
void CPropertyPage::OnCancel()
{
}
BOOL CPropertyPage::OnApply()
{
    OnOK();
    modified_ = false;
    return TRUE;
}
void CPropertyPage::OnReset()
{
    OnCancel();
}
BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}
void CPropertyPage::SetModified(BOOL changed)
{
    modified_ = changed;
}
void CPropertyPage::CancelToClose()
{
}

struct CPropertySheet::Impl {
    QTabWidget* tabs = nullptr;
    int active = -1;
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
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption)
    , m_pParentWnd(parent)
    , impl_(std::make_unique<Impl>())
    , start_((int)selectPage)
{
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    page->sheet_ = this;
    pages_.push_back(page);
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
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
    if (!impl_->tabs) {
        start_ = index;
        return TRUE;
    }
    impl_->tabs->setCurrentIndex(index);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(LPCTSTR title, UINT)
{
    m_strCaption = title;
    if (m_hWnd)
        SetWindowText(title);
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
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    return ::IsDialogMessage(m_hWnd, msg);
}

// The sheet is a dialog window holding a tab widget; each page is a child dialog made
// from its template and shown in its tab.
INT_PTR CPropertySheet::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
    if (ownerHwnd && ::IsWindowEnabled(ownerHwnd))
        ::EnableWindow(ownerHwnd, FALSE);
    else
        ownerHwnd = nullptr;
    HWND sheet = createWindow(0, "#32770", m_strCaption.str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
        QRect(0, 0, 400, 300), ownerHwnd, 0, nullptr, ownerHwnd);
    Window* sw = find(sheet);
    Attach(sheet);
    auto* tabs = new QTabWidget(sw->widget);
    impl_->tabs = tabs;
    int maxW = 0, maxH = 0;
    for (CPropertyPage* page : pages_) {
        page->m_pParentWnd = this;
        page->Create(page->m_lpszTemplateName, this);
        Window* pw = find(page->m_hWnd);
        if (!pw || !pw->widget)
            continue;
        pw->style |= WS_CHILD;
        QString title = page->m_strCaption.IsEmpty() ? pw->widget->windowTitle() : qs(page->m_strCaption);
        QWidget* pageWidget = pw->widget;
        maxW = std::max(maxW, pageWidget->width());
        maxH = std::max(maxH, pageWidget->height());
        tabs->addTab(pageWidget, title);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, sw->widget);
    auto* layout = new QVBoxLayout(sw->widget);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    HWND h = sheet;
    QObject::connect(buttons, &QDialogButtonBox::accepted, [this, h] {
        CPropertyPage* active = GetActivePage();
        if (active && !active->OnKillActive())
            return;
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd)
                p->OnApply();
        ::EndDialog(h, IDOK);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, [this, h] {
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd && !p->OnQueryCancel())
                return;
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd)
                p->OnReset();
        ::EndDialog(h, IDCANCEL);
    });
    QObject::connect(tabs, &QTabWidget::currentChanged, [this](int index) {
        if (impl_->active >= 0 && impl_->active < (int)pages_.size() && impl_->active != index)
            pages_[(size_t)impl_->active]->OnKillActive();
        impl_->active = index;
        if (index >= 0 && index < (int)pages_.size())
            pages_[(size_t)index]->OnSetActive();
    });
    sw->widget->resize(maxW + 40, maxH + 90);
    tabs->setCurrentIndex(std::clamp(start_, 0, std::max(0, (int)pages_.size() - 1)));
    if (impl_->active < 0 && !pages_.empty()) {
        impl_->active = tabs->currentIndex();
        pages_[(size_t)impl_->active]->OnSetActive();
    }
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    QEventLoop loop;
    while ((sw = find(sheet)) && !sw->dlgEnded) {
        sw->modalLoop = &loop;
        loop.exec();
        if ((sw = find(sheet)))
            sw->modalLoop = nullptr;
    }
    INT_PTR result = (sw = find(sheet)) ? sw->dlgResult : IDCANCEL;
    if (ownerHwnd && find(ownerHwnd))
        ::EnableWindow(ownerHwnd, TRUE);
    for (CPropertyPage* p : pages_)
        if (p->m_hWnd)
            p->DestroyWindow();
    DestroyWindow();
    impl_->tabs = nullptr;
    impl_->active = -1;
    return result;
}
