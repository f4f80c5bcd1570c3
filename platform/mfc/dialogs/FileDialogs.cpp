// File dialogs (GetOpenFileName, GetSaveFileName, CFileDialog) and the folder chooser
// (SHBrowseForFolder), over Qt's file dialog; scripted in tests.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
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

// Qt's own file dialog cuts the name field at every double quote, so a name holding one
// cannot be typed nor chosen. This one reads the field itself: a name as the file has it
// (quotes, '#', ';', blanks in a row), or several as the list's selection writes them or as
// the user types them ("a.mpg" "b.mpg"), each name taken whole when a file of that name
// exists.
class NameDialog : public QFileDialog
{
public:
    NameDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter, bool open,
        bool multi, bool confirmOverwrite, const QString& suffix)
        : QFileDialog(parent, title, start, filter)
        , open_(open)
        , multi_(multi)
        , confirmOverwrite_(confirmOverwrite)
        , suffix_(suffix)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        setFileMode(
            open ? (multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile) : QFileDialog::AnyFile);
        // The overwrite question is asked below, about the name really chosen.
        setOption(QFileDialog::DontConfirmOverwrite, true);
    }

    // The paths accepted, in order.
    const std::vector<std::string>& chosen() const { return chosen_; }

    void accept() override
    {
        const QStringList names = fieldNames();
        if (names.isEmpty())
            return;
        // A folder named alone is opened.
        if (names.size() == 1 && QFileInfo(names[0]).isDir()) {
            setDirectory(names[0]);
            if (QLineEdit* edit = nameField())
                edit->clear();
            return;
        }
        if (open_) {
            for (const QString& name : names) {
                if (!QFileInfo::exists(name)) {
                    QMessageBox::warning(this, windowTitle(),
                        QString("%1\nFile not found.\nPlease verify the correct file name was given.")
                            .arg(QFileInfo(name).fileName()));
                    return;
                }
            }
        } else if (confirmOverwrite_ && QFileInfo::exists(names[0])) {
            const auto answer = QMessageBox::warning(this, windowTitle(),
                QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(names[0]).fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
        chosen_.clear();
        for (const QString& name : names)
            chosen_.push_back(us(name));
        QDialog::accept();
    }

protected:
    // Qt judges the field by its own reading of it and would refuse such names: the button
    // stays usable while the field or the list names something (its widgets exist once shown).
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        if (watching_)
            return;
        watching_ = true;
        if (QPushButton* button = acceptButton())
            button->installEventFilter(this);
        // After Qt's own handlers of the same signals, which may have disabled the button.
        if (QLineEdit* edit = nameField()) {
            // Qt selects in the list what it reads between the field's quotes: for a chosen
            // 'Best "Of".mpg' it would add a file "Of" to the selection, and so to the names.
            QObject::disconnect(
                edit, SIGNAL(textChanged(QString)), this, SLOT(_q_autoCompleteFileName(QString)));
            connect(edit, &QLineEdit::textChanged, this, [this] { keepButtonUsable(); });
        }
        auto* list = findChild<QListView*>("listView");
        if (list && list->selectionModel())
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { keepButtonUsable(); });
        keepButtonUsable();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && watched == acceptButton())
            keepButtonUsable();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    void keepButtonUsable()
    {
        QPushButton* button = acceptButton();
        if (button && !button->isEnabled() && namesSomething())
            button->setEnabled(true);
    }
    QLineEdit* nameField() const { return findChild<QLineEdit*>("fileNameEdit"); }
    QPushButton* acceptButton() const
    {
        auto* box = findChild<QDialogButtonBox*>("buttonBox");
        return box ? box->button(open_ ? QDialogButtonBox::Open : QDialogButtonBox::Save) : nullptr;
    }
    QModelIndexList selectedRows() const
    {
        auto* list = findChild<QListView*>("listView");
        return list && list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
    }
    bool namesSomething() const
    {
        const QLineEdit* edit = nameField();
        return (edit && !edit->text().trimmed().isEmpty()) || !selectedRows().isEmpty();
    }
    QString inFolder(const QString& name) const
    {
        if (name == "~" || name.startsWith("~/"))
            if (!QFileInfo::exists(directory().absoluteFilePath(name)))
                return QDir::cleanPath(QDir::homePath() + name.mid(1));
        return QDir::cleanPath(directory().absoluteFilePath(name));
    }
    bool exists(const QString& name) const { return QFileInfo::exists(inFolder(name)); }
    // A new name without an extension gets the default one.
    QString withSuffix(const QString& path) const
    {
        if (suffix_.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).fileName().contains('.'))
            return path;
        return path + "." + suffix_;
    }

    // The paths the name field (or, when it is empty, the list's selection) names.
    QStringList fieldNames() const
    {
        QStringList selected, shown;
        for (const QModelIndex& row : selectedRows()) {
            const QString path = row.data(QFileSystemModel::FilePathRole).toString();
            selected << path;
            if (!QFileInfo(path).isDir())
                shown << row.data().toString();
        }
        const QLineEdit* edit = nameField();
        const QString text = edit ? edit->text() : QString();
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return selected;
        // The field as the list's selection wrote it: the selected files themselves.
        if (!shown.isEmpty()) {
            QStringList quoted;
            for (const QString& name : shown)
                quoted << '"' + name + '"';
            if (text == (shown.size() == 1 ? shown[0] : quoted.join(' '))) {
                QStringList files;
                for (const QString& path : selected)
                    if (!QFileInfo(path).isDir())
                        files << path;
                return files;
            }
        }
        // A name as typed, when a file of that name is there.
        for (const QString& name : { text, trimmed })
            if (exists(name))
                return { inFolder(name) };
        if (open_ && trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
            const QStringList names = quotedNames(trimmed);
            if (multi_ || names.size() == 1) {
                QStringList out;
                for (const QString& name : names)
                    out << withSuffix(inFolder(name));
                return out;
            }
        }
        return { withSuffix(inFolder(trimmed)) };
    }

    // "a" "b c" "d"e": the names between the quotes. A quote, blanks and a quote may also
    // lie inside a name: each name is the shortest run of pieces that names an existing file
    // (the shortest piece when none does, to be reported as not found).
    QStringList quotedNames(const QString& text) const
    {
        const QString inner = text.mid(1, text.size() - 2);
        std::vector<std::pair<qsizetype, qsizetype>> gaps; // [begin, end) of each separator
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] != '"')
                continue;
            qsizetype j = i + 1;
            while (j < inner.size() && (inner[j] == ' ' || inner[j] == '\t'))
                ++j;
            if (j > i + 1 && j < inner.size() && inner[j] == '"')
                gaps.push_back({ i, j + 1 });
        }
        auto isFile
            = [&](const QString& name) { return !name.isEmpty() && QFileInfo(inFolder(name)).isFile(); };
        QStringList names;
        qsizetype from = 0;
        for (;;) {
            // The ends a name from `from` may have: each separator after it, then the text's end.
            std::vector<size_t> ends;
            for (size_t g = 0; g < gaps.size(); ++g)
                if (gaps[g].first >= from)
                    ends.push_back(g);
            ends.push_back(gaps.size());
            auto endOf = [&](size_t g) { return g < gaps.size() ? gaps[g].first : inner.size(); };
            size_t chosen = ends.front();
            for (size_t g : ends)
                if (isFile(inner.mid(from, endOf(g) - from))) {
                    chosen = g;
                    break;
                }
            if (endOf(chosen) > from)
                names << inner.mid(from, endOf(chosen) - from);
            if (chosen == gaps.size())
                break;
            from = gaps[chosen].second;
        }
        return names;
    }

    bool open_, multi_, confirmOverwrite_;
    bool watching_ = false;
    QString suffix_;
    std::vector<std::string> chosen_;
};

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
        NameDialog dlg(parent, title, startPath(ofn), filter, open, (ofn->Flags & OFN_ALLOWMULTISELECT) != 0,
            (ofn->Flags & OFN_OVERWRITEPROMPT) != 0, defaultSuffix(ofn->lpstrDefExt));
        HWND top = ow ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
        bool reenable = top && IsWindowEnabled(top);
        if (reenable)
            EnableWindow(top, FALSE);
        bool ok = dlg.exec() == QDialog::Accepted;
        if (reenable && find(top))
            EnableWindow(top, TRUE);
        if (ok)
            chosen = dlg.chosen();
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
