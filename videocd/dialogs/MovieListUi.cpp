// The movie list of the main window: adding, probing, reordering, removing, list files.
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/outside/MediaDuration.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/windows.h"
#include "platform/win/wintypes.h"
#include "resources/morvell/resource.h"
#include "videocd/dialogs/Dialogs.h"
#include "videocd/dialogs/SaveNames.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/MpegProbeFile.h"
#include "videocd/project/Settings.h"
#include "videocd/project/VcdProject.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const char kListFilter[] = "S/VCD list files (*.VCD; *.vcd)|*.VCD; *.vcd||";
const char kListSection[] = "S/VCD file list";

bool endsWith(const std::string& text, const char* tail)
{
    // The size is compared first, as size() - n would wrap round for a text shorter than the tail.
    // Upper and lower case differ.
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Tracks 2 to 99 of a disc hold its movies.
constexpr int kMostMovies = 98;

bool readable(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Fills the one %s of fmt; the format must hold no other placeholder.
CString format(const char* fmt, const char* a)
{
    CString s;
    s.Format(fmt, a);
    return s;
}

// The movie a list-file entry names ('\' of a list written on Windows as '/'): a relative
// name lies in the list file's folder.
std::string listEntryPath(const std::string& listFile, const std::string& stored)
{
    const std::string path = platform::LocalPath(stored);
    // An absolute or empty name is returned as it is.
    if (path.empty() || path[0] == '/')
        return path;
    // With the list "/films/a.vcd" the entry "x.mpg" becomes "/films/x.mpg". A list name without a
    // slash adds no folder.
    const size_t slash = listFile.find_last_of('/');
    return (slash == std::string::npos ? std::string() : listFile.substr(0, slash + 1)) + path;
}

} // namespace

// Decides which dropped files OnDropFiles takes. Just the two spellings below pass: "a.Mpg" and
// "a.mpeg" do not.
bool IsMpgFileName(const char* path)
{
    if (!path)
        return false;
    const std::string p = path;
    // A path that ends in a separator names a folder, whatever its name looks like.
    if (!p.empty() && (p.back() == '\\' || p.back() == '/'))
        return false;
    const std::string name = MovieFileName(p);
    return endsWith(name, ".MPG") || endsWith(name, ".mpg");
}

int CVqCDRDlg::GetMpegDuration(const char* path, double* seconds)
{
    // The leading :: picks the global function; without it the method would call itself.
    return ::GetMpegDuration(path, seconds);
}

// Returns 0 for a file that must not be added. The other results let it in: 1 and 2 for MPEG-1 and
// MPEG-2 movies, 3 and 4 for their stills, -1 for a file taken without a known type. AddMovieFile
// tests for 0 alone.
int CVqCDRDlg::CheckMovieType(const char* path)
{
    if (!path || !*path)
        return 0;
    // With no disc type set there is nothing to compare with, so the file is not even opened.
    if (videoType == -1)
        return -1;
    // Asks whether to add a file that could not be verified: Yes gives -1, No gives 0. It takes
    // over the exception and deletes it, so the texts have to be made from it before that.
    auto addAnyway = [&](CFileException* e) {
        CString text, caption, question;
        question.LoadString(IDS_ADD_ANYWAY);
        caption.LoadString(IDS_PROBLEM_VERIFYING);
        // A file that opened but holds no MPEG stream is said to be no movie, not a read error.
        const bool notMpeg = e->m_lOsError == 13 /* ERROR_INVALID_DATA */
            && (e->m_cause == CFileException::generic || e->m_cause == CFileException::badSeek);
        if (notMpeg)
            text.Format(question, (LPCTSTR)format("File %s is not an MPEG-1 or MPEG-2 movie.", path));
        else
            text.Format(question, (LPCTSTR)FormatFileError(e, FALSE));
        CString title;
        title.Format(caption, MovieFileName(path).c_str());
        e->Delete();
        return ::MessageBox(m_hWnd, text, title, MB_YESNO | MB_ICONWARNING) == IDYES ? -1 : 0;
    };
    // Declared outside the try block because the tests below still use the open file.
    std::unique_ptr<CMpegProbeFile> probe;
    try {
        probe = std::make_unique<CMpegProbeFile>(
            path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
    } catch (CFileException* e) {
        return addAnyway(e);
    }
    // A start code without a sequence header is no MPEG-1 or MPEG-2 movie either.
    if (!probe->IsMpeg1() && !probe->IsMpeg2()) {
        // Closed before the question, so the file is not held open while the message box waits.
        probe->Close();
        // Error 13 with the cause generic is what addAnyway recognises as "no MPEG movie"; other
        // values would bring up the text of a file error.
        return addAnyway(new CFileException(CFileException::generic, 13 /* ERROR_INVALID_DATA */, path));
    }

    // The first movie decides the type of the disc: an MPEG-2 file in an empty list switches the
    // box to entry 1, an MPEG-1 file back to entry 0. SetCurSel sends no change notice, so the
    // handler is called by hand, and before the tests below read videoType.
    if (m_movies.IsEmpty()) {
        if (probe->IsMpeg2() && videoType < 3) {
            m_videoTypeBox.SetCurSel(1);
            OnVideoTypeChange();
        } else if (probe->IsMpeg1() && videoType >= 3) {
            m_videoTypeBox.SetCurSel(0);
            OnVideoTypeChange();
        }
    }

    int result;
    if (videoType < 3) {
        if (probe->IsMpeg2() || probe->IsMpeg2Still()) {
            ::MessageBox(m_hWnd,
                format("File %s is a mpeg2 file,\nCan not add a mpeg2 file to vcd file list.", path),
                "warning", MB_OK);
            // The list already has movies of the other kind or the type did not change, so the
            // file is refused, with no question to add it anyway.
            result = 0;
        } else if (probe->IsMpeg1Still()) {
            // Tested before plain MPEG-1, since a still that got this far answers to IsMpeg1 as
            // well and would be returned as a movie.
            result = 3;
        } else if (probe->IsMpeg1()) {
            result = 1;
        } else {
            result = -1;
        }
    } else {
        if (probe->IsMpeg1() || probe->IsMpeg1Still()) {
            ::MessageBox(m_hWnd,
                format("File %s is a mpeg1 file,\nCan not add a mpeg1 file to svcd file list.", path),
                "warning", MB_OK);
            result = 0;
        } else if (probe->IsMpeg2Still()) {
            result = 4;
        } else if (probe->IsMpeg2()) {
            result = 2;
        } else {
            result = -1;
        }
    }
    probe->Close();
    return result;
}

// Checks one file and adds it to both the list control and m_movies. Returns 0 when the list is
// full or the type is refused, and -1 otherwise, also when a bad length or the user's No keeps the
// file out. The record goes to the end of m_movies, so row must be the control's item count for
// the two to stay in step.
int CVqCDRDlg::AddMovieFile(int row, const char* path)
{
    if (m_movies.Count() >= kMostMovies) {
        CString text;
        text.Format("File %s is not added:\na %s holds at most %d movies.", path ? path : "",
            videoType == 2 ? "Video CD" : "Super Video CD", kMostMovies);
        ::MessageBox(m_hWnd, text, "warning", MB_OK);
        return 0;
    }
    if (CheckMovieType(path) == 0)
        return 0;
    // Preset to the value shown for an unknown length. A negative length drops the file without a
    // message.
    double seconds = 1000.0;
    bool known = GetMpegDuration(path, &seconds) == 0;
    if (seconds < 0)
        return -1;
    // A length that is no number of seconds counts as one that could not be read.
    int whole = 1000;
    known = known && WholeMovieSeconds(seconds, &whole);
    // Sets the stand-by value again in case the conversion had already written to whole.
    if (!known)
        whole = 1000;
    if (mediaList) {
        // Asks before a path that mediaList already holds is added again. Without a mediaList no
        // such test is made.
        const int n = mediaList->CountPath(path);
        if (n > 0) {
            CString text, format, caption;
            format.LoadString(IDS_DUPLICATES_TEXT);
            caption.LoadString(IDS_DUPLICATES_FOUND);
            text.Format(format, n, path);
            if (::MessageBox(m_hWnd, text, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
                return -1;
        }
    }
    // A length that could not be read shows as 1000 seconds and is kept out of the total.
    if (known)
        totalSeconds += whole;

    MovieRecord record;
    record.index = row;
    record.seconds = whole;
    // OnRemove needs this to know whether the seconds were ever added to the total.
    record.lengthKnown = known;
    record.path = path;
    record.name = MovieFileName(path);
    record.lengthText = MovieLengthText(whole);
    CString number;
    number.Format("%d", row + 1);
    // The row must exist before its other columns can be set. Columns 0 and 1 both show the
    // number, counted from 1 while row counts from 0.
    m_list.InsertItem(row, number);
    m_list.SetItemText(row, 1, number);
    m_list.SetItemText(row, 2, record.name.c_str());
    m_list.SetItemText(row, 3, record.lengthText.c_str());
    m_movies.Append(record);
    return -1;
}

void CVqCDRDlg::OnAddFiles()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
        "Mpeg files (*.MPEG; *.MPG; *.mpeg; *.mpg)|*.MPEG; *.MPG; *.mpeg; *.mpg||", this);
    dialog.m_ofn.lpstrTitle = "Add mpeg files to movies list";
    if (dialog.DoModal() != IDOK) {
        // DoModal reports a cancel and an overflow of the name buffer alike; the extended error
        // tells them apart, and a plain cancel stays silent.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            AfxMessageBox(
                "Too many files were chosen at once: choose fewer files.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The names are collected first because the progress text needs their number from the start.
    std::vector<std::string> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.push_back((LPCTSTR)dialog.GetNextPathName(pos));

    CCheckFilesDlg check;
    check.Open(nullptr, "Checking files...");
    // AddMovieFile can show message boxes, which pump messages; a disabled main window takes no
    // commands from the user meanwhile.
    EnableMainWindow(FALSE);
    int k = 0;
    for (const std::string& path : paths) {
        CString text;
        text.Format("Checking files... (%d of %d)", ++k, (int)paths.size());
        check.SetText(text);
        // Read before the call on purpose. With 97 movies the next file is added and the loop goes
        // on; the file after that finds 98, gets its message from AddMovieFile, and then the loop
        // ends. Read after the call, the loop would stop at 98 without telling the user.
        const bool full = m_movies.Count() >= kMostMovies;
        AddMovieFile(m_list.GetItemCount(), path.c_str());
        m_ruler.SetValue(totalSeconds);
        if (full)
            break; // said once
    }
    check.DestroyWindow();
    EnableMainWindow(TRUE);
}

void CVqCDRDlg::OnDropFiles(HDROP drop)
{
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    CCheckFilesDlg check;
    check.Open(nullptr, "Checking files...");
    EnableMainWindow(FALSE);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length of the name less its closing zero, hence
        // the extra byte below.
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        std::vector<char> path(length + 1);
        DragQueryFile(drop, i, path.data(), length + 1);
        CString text;
        text.Format("Checking files... (%d of %d)", (int)i + 1, (int)count);
        check.SetText(text);
        // Other files are passed over without a message, though the progress text counts them.
        if (IsMpgFileName(path.data())) {
            const bool full = m_movies.Count() >= kMostMovies;
            AddMovieFile(m_list.GetItemCount(), path.data());
            m_ruler.SetValue(totalSeconds);
            if (full)
                break; // said once
        }
    }
    // Frees the memory of the drop, so it comes after the last DragQueryFile; the break above
    // leads here too.
    DragFinish(drop);
    check.DestroyWindow();
    EnableMainWindow(TRUE);
}

// Swaps the records first and then writes both rows anew from them, so the control follows
// m_movies. Row numbers belong to the place and do not travel with the movie. The selection ends
// on b, which makes b the target of the move.
void CVqCDRDlg::SwapRows(int a, int b)
{
    SwapMovies(a, b);
    for (int row : { a, b }) {
        const MovieRecord* r = MovieAt(row);
        // A row without a record keeps its text.
        if (!r)
            continue;
        CString number;
        number.Format("%d", row + 1);
        m_list.SetItemText(row, 0, number);
        m_list.SetItemText(row, 1, number);
        m_list.SetItemText(row, 2, r->name.c_str());
        m_list.SetItemText(row, 3, r->lengthText.c_str());
    }
    // Since the selection moves from a to b, OnMoveTop and OnMoveBottom carry it along step by
    // step.
    m_list.SetItemState(b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(a, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetFocus();
    m_list.EnsureVisible(b, FALSE);
}

namespace
{
// The first selected row, -1 when there is none.
int selectedRow(CListCtrl& list)
{
    return list.GetNextItem(-1, LVNI_SELECTED);
}
} // namespace

void CVqCDRDlg::OnMoveUp()
{
    const int count = m_list.GetItemCount();
    if (count < 2)
        return;
    const int sel = selectedRow(m_list);
    if (sel < 0) {
        ::MessageBox(m_hWnd, "No item was selected!", "Warning", MB_OK);
        return;
    }
    // The first row cannot go higher; the list just gets the focus back from the button.
    if (sel == 0) {
        m_list.SetFocus();
        return;
    }
    SwapRows(sel, sel - 1);
}

void CVqCDRDlg::OnMoveTop()
{
    const int count = m_list.GetItemCount();
    if (count < 2)
        return;
    const int sel = selectedRow(m_list);
    if (sel < 0) {
        ::MessageBox(m_hWnd, "No item was selected!", "Warning", MB_OK);
        return;
    }
    if (sel == 0) {
        m_list.SetFocus();
        return;
    }
    // Swapping neighbours keeps the order of the other movies: moving D up in A B C D gives D A B
    // C, while one swap with row 0 would give D B C A.
    for (int n = sel; n >= 1; --n)
        SwapRows(n, n - 1);
}

void CVqCDRDlg::OnMoveDown()
{
    const int count = m_list.GetItemCount();
    if (count < 2)
        return;
    const int sel = selectedRow(m_list);
    if (sel < 0) {
        ::MessageBox(m_hWnd, "No item was selected!", "Warning", MB_OK);
        return;
    }
    // The last row has no neighbour below to swap with.
    if (sel == count - 1) {
        m_list.SetFocus();
        return;
    }
    SwapRows(sel, sel + 1);
}

void CVqCDRDlg::OnMoveBottom()
{
    const int count = m_list.GetItemCount();
    if (count < 2)
        return;
    const int sel = selectedRow(m_list);
    if (sel < 0) {
        ::MessageBox(m_hWnd, "No item was selected!", "Warning", MB_OK);
        return;
    }
    if (sel == count - 1) {
        m_list.SetFocus();
        return;
    }
    // Ends at count - 2 because i + 1 must still be a row. Moving A in A B C D down this way gives
    // B C D A.
    for (int i = sel; i <= count - 2; ++i)
        SwapRows(i, i + 1);
}

void CVqCDRDlg::OnRemove()
{
    const int count = m_list.GetItemCount();
    if (count == 0)
        return;
    const int sel = selectedRow(m_list);
    if (sel < 0) {
        ::MessageBox(m_hWnd, "No item was selected!", "Warning", MB_OK);
        return;
    }
    // Read before the record is removed. A length that was unknown never entered the total, so it
    // is not taken off either.
    if (const MovieRecord* r = MovieAt(sel))
        if (r->lengthKnown)
            totalSeconds -= r->seconds;
    // The control and m_movies lose the same row together; later calls find a record by its row
    // number.
    m_list.DeleteItem(sel);
    RemoveMovie(sel);
    m_ruler.SetValue(0);
    m_ruler.SetValue(totalSeconds);
    Invalidate();
    const int rows = m_list.GetItemCount();
    // The rows behind the removed one have moved up by one, so their numbers are written again;
    // those before it still fit.
    for (int row = sel; row < rows; ++row) {
        CString number;
        number.Format("%d", row + 1);
        m_list.SetItemText(row, 0, number);
        m_list.SetItemText(row, 1, number);
    }
    if (rows > 0) {
        // The movie that moved into the gap is selected, or the new last one when the end was
        // removed: with 5 rows, removing row 4 selects row 3.
        const int next = sel < rows ? sel : rows - 1;
        m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.SetFocus();
        m_list.EnsureVisible(next, FALSE);
    }
}

void CVqCDRDlg::OnClearList()
{
    if (m_list.GetItemCount() == 0)
        return;
    OnClearListCommand();
}

// Empties the control, the records, the total and the ruler together, so none of them shows movies
// the others have lost. OnOpenList calls it too, before it loads a list.
void CVqCDRDlg::OnClearListCommand()
{
    m_list.DeleteAllItems();
    ClearMovies();
    totalSeconds = 0;
    m_ruler.SetValue(0);
    Invalidate();
}

void CVqCDRDlg::OnSaveList()
{
    saveList("Save file list at:");
}
void CVqCDRDlg::OnSaveListCommand()
{
    saveList("Save movies list at:");
}

// Both save commands end here and differ in the dialog's title. The list is written as one profile
// section that holds the type, the count and one numbered entry for each movie.
void CVqCDRDlg::saveList(const char* title)
{
    if (m_movies.IsEmpty()) {
        ::MessageBox(m_hWnd, "You must add one record at least.", "Warning", MB_OK);
        return;
    }
    std::string file;
    // Refusing the replacement brings the dialog up again; cancelling the dialog leaves without
    // saving.
    for (;;) {
        CFileDialog dialog(
            FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kListFilter, this);
        dialog.m_ofn.lpstrTitle = title;
        if (dialog.DoModal() != IDOK)
            return;
        // The dialog asked about the name as typed, not about the one with ".vcd" added.
        const std::string chosen = (LPCTSTR)dialog.GetPathName();
        file = WithExtension(chosen, ".vcd");
        if (ConfirmReplace(m_hWnd, title, { file }, chosen))
            break;
    }
    // A list file holds one movie a line: a path with a line break cannot be stored.
    int k = 1;
    // Runs over the whole list before anything is written, so a refused path leaves an existing
    // file alone.
    for (const MovieRecord* r = m_movies.First(); r; r = r->next, ++k)
        if (r->path.find_first_of("\r\n") != std::string::npos) {
            CString text;
            text.Format(
                "Could not write file %s!\nThe path of movie %d holds a line break.", file.c_str(), k);
            ::MessageBox(m_hWnd, text, "error", MB_OK);
            return;
        }
    // The list replaces what the file held, in one write: a failure leaves the old file.
    platform::ProfileBatch batch(file);
    // Without this, a shorter list saved over a longer one would keep old entries, such as "File
    // 5" behind a new count of 3.
    batch.removeSection(kListSection);
    batch.write(kListSection, "Vcd type", std::to_string(videoType));
    // The count comes from the control and the entries below from m_movies, so the two must agree.
    // On loading, a count larger than the entries read is reported as an invalid list.
    batch.write(kListSection, "File count", std::to_string(m_list.GetItemCount()));
    k = 1;
    for (const MovieRecord* r = m_movies.First(); r; r = r->next, ++k)
        batch.write(kListSection, "File " + std::to_string(k), r->path);
    if (!batch.commit()) {
        // The system's reason, when a system call failed.
        std::string text = "Could not write file " + file + "!";
        // Zero means no system call failed, and strerror would then have no reason to give.
        if (batch.systemError() != 0)
            text += std::string("\n") + std::strerror(batch.systemError());
        ::MessageBox(m_hWnd, text.c_str(), "error", MB_OK);
    }
}

// Reads and tests the list file first, then replaces the current list and adds the movies through
// AddMovieFile, so each one goes through the same checks as a file added by hand.
void CVqCDRDlg::OnOpenList()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kListFilter, this);
    dialog.m_ofn.lpstrTitle = "Open mpeg files from list file";
    if (dialog.DoModal() != IDOK)
        return;
    const std::string file = WithExtension((LPCTSTR)dialog.GetPathName(), ".vcd");
    const CString invalid = format("File %s is not a valid s/vcd list file!", file.c_str());

    const MovieListFile list = ReadMovieListFile(file);
    const int type = list.type;
    // An unknown type or an empty count returns before the clearing below, so the user's current
    // list survives a bad file.
    if (type != 2 && type != 3) {
        ::MessageBox(m_hWnd, invalid, "warning", MB_OK);
        return;
    }
    const int count = list.count;
    if (count <= 0) {
        ::MessageBox(m_hWnd, invalid, "warning", MB_OK);
        return;
    }
    OnClearListCommand();
    // Set before the loop because CheckMovieType compares each movie with it. As the list is empty
    // now, the first movie can still switch the type.
    if (type != videoType) {
        videoType = type;
        m_videoTypeBox.SetCurSel(type != 2 ? 1 : 0);
    }

    CCheckFilesDlg check;
    check.Open(nullptr, "Checking files...");
    EnableMainWindow(FALSE);
    for (int k = 1; k <= count; ++k) {
        CString text;
        text.Format("Checking files... (%d of %d)", k, count);
        check.SetText(text);
        // The count promises more entries than the file holds. Loading stops, and the movies added
        // so far stay in the list.
        if (size_t(k) > list.paths.size()) {
            ::MessageBox(m_hWnd, invalid, "warning", MB_OK);
            break;
        }
        const std::string local = listEntryPath(file, list.paths[size_t(k) - 1]);
        if (!readable(local)) {
            // OK skips the missing movie and goes on with the next; Cancel ends the loading but
            // keeps what was added.
            if (::MessageBox(m_hWnd, format("Could not find file %s.\nContinue?", local.c_str()), "warning",
                    MB_OKCANCEL)
                == IDCANCEL)
                break;
            continue;
        }
        // As in OnAddFiles, taken before the call so that the message about a full list appears
        // one time.
        const bool full = m_movies.Count() >= kMostMovies;
        AddMovieFile(m_list.GetItemCount(), local.c_str());
        m_ruler.SetValue(totalSeconds);
        if (full)
            break; // said once
    }
    check.DestroyWindow();
    EnableMainWindow(TRUE);
}
