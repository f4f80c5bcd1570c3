// File dialogs (GetOpenFileName, GetSaveFileName, CFileDialog) and the folder chooser
// (SHBrowseForFolder), over Qt's file dialog; scripted in tests.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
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

// The extension added to a typed name without one: a default written as a pattern ("*.iso")
// adds "iso", never the wildcard; one that still holds a pattern character adds nothing.
QString defaultSuffix(const char* defExt)
{
    QString ext = qs(defExt ? defExt : "");
    if (ext.startsWith('*'))
        ext.remove(0, 1);
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    if (ext.contains(QRegularExpression("[*?/;|]")))
        return QString();
    return ext;
}

DWORD& lastDialogError()
{
    static DWORD error = 0;
    return error;
}

// The folder of the last file chosen in any file dialog of the process; empty before the first.
std::string& lastFolder()
{
    static std::string folder;
    return folder;
}

// Where a dialog opens: the folder of an initial name given with one, else the program's
// initial folder, else the folder last used, else the home folder.
QString startPath(LPOPENFILENAME ofn)
{
    const QString initial = qs(ofn->lpstrFile);
    if (initial.startsWith('/'))
        return initial;
    QString folder = qs(ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "");
    if (folder.isEmpty() && !lastFolder().empty() && QDir(qs(lastFolder().c_str())).exists())
        folder = qs(lastFolder().c_str());
    if (folder.isEmpty())
        folder = QDir::homePath();
    return initial.isEmpty() ? folder : folder + "/" + initial;
}

// The names the user typed into the dialog's name field, as typed (Qt's own answer drops
// names that do not match the chosen filter); empty when the field names nothing.
std::vector<std::string> typedNames(QFileDialog& dlg)
{
    std::vector<std::string> out;
    auto* edit = dlg.findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        return out;
    const QString text = edit->text().trimmed();
    QStringList names;
    if (text.contains('"')) {
        // "a.mp3" "b.mp3": the quoted names.
        const QStringList parts = text.split('"');
        for (int i = 1; i < parts.size(); i += 2)
            if (!parts[i].isEmpty())
                names << parts[i];
    } else if (!text.isEmpty()) {
        names << text;
    }
    const QDir folder = dlg.directory();
    for (const QString& name : names) {
        QString path = QDir::cleanPath(folder.absoluteFilePath(name));
        out.push_back(us(path));
    }
    return out;
}

// Packs the chosen paths as the platform does. One file: its path. Several: the folder, then
// each name, NUL separated, NUL ended.
std::string packNames(const std::vector<std::string>& chosen, WORD& offset)
{
    std::string out;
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
    return out;
}

// Runs the dialog (or the script) and fills the OPENFILENAME as the platform does; a buffer
// given in `growable` (the one lpstrFile points at) is enlarged to hold every chosen name.
BOOL runFileDialog(LPOPENFILENAME ofn, bool open, std::vector<char>* growable = nullptr)
{
    lastDialogError() = 0;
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
        QFileDialog dlg(parent, title, startPath(ofn), filter);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (open)
            dlg.setFileMode(
                (ofn->Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        else
            dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->Flags & OFN_OVERWRITEPROMPT));
        dlg.setDefaultSuffix(defaultSuffix(ofn->lpstrDefExt));
        HWND top = ow ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
        bool reenable = top && IsWindowEnabled(top);
        if (reenable)
            EnableWindow(top, FALSE);
        bool ok = dlg.exec() == QDialog::Accepted;
        if (reenable && find(top))
            EnableWindow(top, TRUE);
        if (ok && open)
            chosen = typedNames(dlg);
        if (ok && chosen.empty())
            for (const QString& f : dlg.selectedFiles())
                chosen.push_back(us(f));
    }
    if (chosen.empty())
        return FALSE;
    lastFolder() = chosen[0].substr(0, chosen[0].find_last_of('/') + 1);
    WORD offset = 0;
    const std::string out = packNames(chosen, offset);
    if (out.size() > ofn->nMaxFile) {
        if (growable && ofn->lpstrFile == growable->data()) {
            growable->assign(out.size(), '\0');
            ofn->lpstrFile = growable->data();
            ofn->nMaxFile = (DWORD)growable->size();
        } else {
            // The caller's buffer: the size it needs in its first two bytes.
            const WORD needed = (WORD)std::min<size_t>(out.size(), 0xFFFF);
            if (ofn->nMaxFile >= 2)
                memcpy(ofn->lpstrFile, &needed, 2);
            lastDialogError() = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
    }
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

void mfc_testing::endFileDialogScript()
{
    fileScript().clear();
    fileScriptActive() = false;
}

std::vector<mfc_testing::FileDialogCall> mfc_testing::fileDialogCalls()
{
    return fileCalls();
}

DWORD CommDlgExtendedError()
{
    return lastDialogError();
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
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = (DWORD)file_.size();
    m_ofn.lpstrFileTitle = title_;
    m_ofn.nMaxFileTitle = sizeof title_;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = defExt;
    if (fileName) {
        if (strlen(fileName) >= file_.size())
            file_.resize(strlen(fileName) + 1);
        snprintf(file_.data(), file_.size(), "%s", fileName);
        m_ofn.lpstrFile = file_.data();
        m_ofn.nMaxFile = (DWORD)file_.size();
    }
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
    BOOL ok = runFileDialog(&m_ofn, m_bOpenFileDialog, &file_);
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
    LPITEMIDLIST list = ILCreateFromPath(chosen.c_str());
    if (list && bi->pszDisplayName) {
        std::string name = chosen == "/" ? chosen : chosen.substr(chosen.find_last_of('/') + 1);
        size_t n = std::min(name.size(), (size_t)MAX_PATH - 1);
        memcpy(bi->pszDisplayName, name.data(), n);
        bi->pszDisplayName[n] = '\0';
    }
    return list;
}
