// The CD Tracks Information dialog: rows from the document, added, deleted and moved; OK
// writes them back and marks the document, Cancel leaves it alone.
#include "labelapp/tracksdlg/tests/DialogFixture.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Header.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

#include <QTimer>

using namespace tracks_test;

namespace
{

// Works the tracks dialog through its buttons and compares three things: the rows shown, the
// document behind them, and whether that document counts as modified. Tracks and album texts are
// put into the document before the dialog opens, which copies them into its controls; edits then
// stay in the dialog until OK writes them back. Most tests send commands to a dialog that is
// already open, with message boxes answered from a script. The last test instead runs the modal
// entry point, where the clicks must be queued beforehand because the call returns only when the
// dialog ends.
class TrackInfoDlgTest : public DialogTest
{
protected:
    // Sends what a real click would, including the button's window handle, so the button must
    // exist in the dialog.
    void Click(int id)
    {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)dlg->GetDlgItem(id)->m_hWnd);
        pump();
    }
    void OpenWithThreeTracks()
    {
        AddTrack("a", "one", "1:00");
        AddTrack("b", "two", "2:00");
        AddTrack("c", "three", "3:00");
        Open();
    }
    // Makes exactly these zero-based rows the selection. The last argument is the mask of bits to
    // change: a state of 0 under it clears the selection of a row, and that is done for all rows
    // first so that none stays selected from before.
    void Select(std::initializer_list<int> rows)
    {
        for (int r = 0; r < dlg->m_list.GetItemCount(); ++r)
            dlg->m_list.SetItemState(r, 0, LVIS_SELECTED);
        for (int r : rows)
            dlg->m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The search looks behind the row it is given, so -1 starts at the first row, and -1 is also
    // the result when no selected row is left.
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int r = dlg->m_list.GetNextItem(-1, LVNI_SELECTED); r != -1;
             r = dlg->m_list.GetNextItem(r, LVNI_SELECTED))
            rows.push_back(r);
        return rows;
    }
    // Three texts for each track, without the number that Rows() gives first, since the document's
    // tracks are compared by artist, title and play time alone.
    std::vector<Row> DocumentTracks() const
    {
        std::vector<Row> rows;
        for (const CTrackInfo* t : doc.m_tracks)
            rows.push_back(
                { std::string(t->m_strArtist), std::string(t->m_strTitle), std::string(t->m_strPlayTime) });
        return rows;
    }
    std::string Text(int id) const
    {
        CString text;
        dlg->GetDlgItemText(id, text);
        return std::string(text);
    }
};

TEST_F(TrackInfoDlgTest, OpensWithTheDocumentsTracksAndAlbum)
{
    AddTrack("Ann", "First", "3:01");
    AddTrack("Bob", "Second", "4:02");
    doc.m_strAlbumTitle = "The Album";
    doc.m_strAlbumArtist = "Various";
    doc.m_strAlbumYear = "1999";
    Open();
    EXPECT_EQ(
        Rows(), (std::vector<Row> { { "1", "Ann", "First", "3:01" }, { "2", "Bob", "Second", "4:02" } }));
    EXPECT_EQ(Text(IDC_ALBUM_TITLE), "The Album");
    EXPECT_EQ(Text(IDC_ALBUM_ARTIST), "Various");
    EXPECT_EQ(Text(IDC_ALBUM_YEAR), "1999");
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "CD Tracks Information");
    CHeaderCtrl* header = dlg->m_list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 4);
    EXPECT_EQ(dlg->m_list.GetColumnWidth(2), 200);
}

TEST_F(TrackInfoDlgTest, DeletingKeepsTheNumbersAndAddingCountsOn)
{
    OpenWithThreeTracks();
    // The middle row, so that deleting it leaves a gap in the numbers.
    Select({ 1 });
    {
        // Answering No must leave the rows alone, which the count after this block checks.
        platform::ScriptedMessageBoxes boxes({ IDNO });
        Click(IDC_TRACK_DELETE);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Delete the item(s) you have selected?");
        EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
        EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    }
    EXPECT_EQ(Rows().size(), 3u);
    {
        platform::ScriptedMessageBoxes boxes({ IDYES });
        Click(IDC_TRACK_DELETE);
    }
    Click(IDC_TRACK_ADD);
    // The remaining rows keep 1 and 3. The added row is the third in the list and gets 3 as well,
    // so numbers can repeat.
    EXPECT_EQ(Rows(),
        (std::vector<Row> {
            { "1", "a", "one", "1:00" }, { "3", "c", "three", "3:00" }, { "3", "", "", "0:00" } }));

    // Several selected rows go at once; with none selected nothing is asked.
    Select({ 0, 2 });
    {
        platform::ScriptedMessageBoxes boxes({ IDYES });
        Click(IDC_TRACK_DELETE);
    }
    EXPECT_EQ(Rows(), (std::vector<Row> { { "3", "c", "three", "3:00" } }));
    // No answer is scripted, as no box may appear: without a selection the command does nothing.
    platform::ScriptedMessageBoxes none;
    Click(IDC_TRACK_DELETE);
    EXPECT_TRUE(none.boxes().empty());
}

// Moving a row swaps its artist, title and play time with those of its neighbour; the "#" column
// stays in place and so always reads 1, 2, 3 here.
TEST_F(TrackInfoDlgTest, UpAndDownMoveTheTextsAndTheSelectionButNotTheNumbers)
{
    OpenWithThreeTracks();
    Select({ 2 });
    Click(IDC_TRACK_UP);
    EXPECT_EQ(Rows(),
        (std::vector<Row> {
            { "1", "a", "one", "1:00" }, { "2", "c", "three", "3:00" }, { "3", "b", "two", "2:00" } }));
    EXPECT_EQ(Selected(), (std::vector<int> { 1 }));
    Click(IDC_TRACK_UP);
    Click(IDC_TRACK_UP); // on the first row: nothing moves
    EXPECT_EQ(Rows()[0], (Row { "1", "c", "three", "3:00" }));
    EXPECT_EQ(Selected(), (std::vector<int> { 0 }));
    // The button takes no lasting focus: it is back on the list, where the selection can be seen
    // and used.
    EXPECT_EQ(CWnd::GetFocus(), &dlg->m_list);

    // The list now reads c, a, b. Moving "a" down gives c, b, a, and the second click finds it on
    // the last row.
    Select({ 1 });
    Click(IDC_TRACK_DOWN);
    Click(IDC_TRACK_DOWN); // on the last row: nothing moves
    EXPECT_EQ(Rows(),
        (std::vector<Row> {
            { "1", "c", "three", "3:00" }, { "2", "b", "two", "2:00" }, { "3", "a", "one", "1:00" } }));
    EXPECT_EQ(Selected(), (std::vector<int> { 2 }));
}

TEST_F(TrackInfoDlgTest, OkWritesTheRowsBackAndMarksTheDocumentModified)
{
    AddTrack("a", "one", "1:00");
    Open();
    dlg->m_list.SetItemText(0, 2, "renamed");
    Click(IDC_TRACK_ADD);
    // Longer than a cell's limit of 255 bytes; the document receives the first 255.
    dlg->m_list.SetItemText(1, 1, std::string(300, 'x').c_str());
    dlg->SetDlgItemText(IDC_ALBUM_TITLE, "Album");
    dlg->SetDlgItemText(IDC_ALBUM_YEAR, "2001");
    Click(IDOK);
    // The dialog has ended, but its object is still there to be asked.
    EXPECT_TRUE(dlg->m_bChanged);
    EXPECT_TRUE(doc.IsModified()); // closing the program asks to save the tracks
    EXPECT_EQ(DocumentTracks(),
        (std::vector<Row> { { "a", "renamed", "1:00" }, { std::string(255, 'x'), "", "0:00" } }));
    EXPECT_EQ(std::string(doc.m_strAlbumTitle), "Album");
    EXPECT_EQ(std::string(doc.m_strAlbumYear), "2001");
    EXPECT_EQ(std::string(doc.m_strAlbumArtist), "unknow artist"); // the new document's
}

// Pressing OK is not in itself a change: the mark depends on whether the contents differ, and the
// track must come back as it was.
TEST_F(TrackInfoDlgTest, OkWithoutAChangeLeavesTheDocumentUnmarked)
{
    AddTrack("a", "one", "1:00");
    doc.m_strAlbumTitle = "Album";
    Open();
    Click(IDOK);
    EXPECT_FALSE(dlg->m_bChanged);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(DocumentTracks(), (std::vector<Row> { { "a", "one", "1:00" } }));
}

TEST_F(TrackInfoDlgTest, CancelLeavesTheDocumentAlone)
{
    AddTrack("a", "one", "1:00");
    Open();
    // A cell, an added row and an album text are all changed, so that none of the three can reach
    // the document unnoticed.
    dlg->m_list.SetItemText(0, 1, "changed");
    Click(IDC_TRACK_ADD);
    dlg->SetDlgItemText(IDC_ALBUM_TITLE, "changed");
    Click(IDCANCEL);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(DocumentTracks(), (std::vector<Row> { { "a", "one", "1:00" } }));
    // The test never set a title, so the expected one is that of a newly made document.
    EXPECT_EQ(std::string(doc.m_strAlbumTitle), std::string(CZelvaneDoc().m_strAlbumTitle));
}

TEST_F(TrackInfoDlgTest, ACutCellKeepsWholeCharacters)
{
    // No tracks were added, so the row made below is row 0.
    Open();
    // 254 bytes, then a two-byte character across the 255-byte limit.
    const std::string text = std::string(254, 'x') + "\xc3\xa9" + "tail";
    CTrackInfo track;
    track.m_strTitle = text.c_str();
    dlg->AddTrackRow(track);
    // The character would end at byte 256, so it is dropped whole and 254 bytes remain; cutting at
    // 255 would leave half of it, which is not valid UTF-8.
    EXPECT_EQ(std::string(dlg->CellText(0, 2)), std::string(254, 'x'));
    // Set directly in the list, past AddTrackRow, so reading the cell has to respect the limit
    // too. Here 253 + 2 is exactly 255, and the character stays.
    dlg->m_list.SetItemText(0, 2, (std::string(253, 'x') + "\xc3\xa9" + "tail").c_str());
    EXPECT_EQ(std::string(dlg->CellText(0, 2)), std::string(253, 'x') + "\xc3\xa9");
}

// Once the modal dialog runs: clicks each button of `ids` in turn.
void ClickWhenShown(std::vector<int> ids)
{
    // A timer of zero fires as soon as an event loop runs, which here is that of the modal dialog,
    // so this has to be called before the dialog is started. The ids are captured by value because
    // the function returns before the timer fires.
    QTimer::singleShot(0, [ids] {
        HWND dialog = ::FindWindow(nullptr, "CD Tracks Information");
        ASSERT_NE(dialog, nullptr);
        // The last id has to be a button that ends the dialog, or the modal loop would go on and
        // the test would not return.
        for (int id : ids)
            ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
    });
}

// Three runs on one document: OK without a change and Cancel after adding a row both give false
// and leave the single track; only adding a row and pressing OK gives true and a second track.
TEST_F(TrackInfoDlgTest, TheViewsEntryRunsTheDialogAndSaysWhetherOkChangedTheDocument)
{
    AddTrack("a", "one", "1:00");
    ClickWhenShown({ IDOK });
    EXPECT_FALSE(DoTracksDialog(&doc, nullptr));
    ClickWhenShown({ IDC_TRACK_ADD, IDCANCEL });
    EXPECT_FALSE(DoTracksDialog(&doc, nullptr));
    // Checked before the third run, which does change the document.
    EXPECT_EQ(doc.m_tracks.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    ClickWhenShown({ IDC_TRACK_ADD, IDOK });
    EXPECT_TRUE(DoTracksDialog(&doc, nullptr));
    EXPECT_EQ(DocumentTracks(), (std::vector<Row> { { "a", "one", "1:00" }, { "", "", "0:00" } }));
    EXPECT_TRUE(doc.IsModified());
    // The dialogs' widgets, let go inside their modal loops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
