// Playback control: property texts, the tree's messages and commands, the chapter chain,
// and the property popup and question box.
#include "MorvellTestSupport.h"
#include "resources/morvell/resource.h"
#include "videocd/dormant/PbcDialogs.h"
#include "videocd/dormant/PbcTreeCtrl.h"
#include "videocd/project/VcdProject.h"

namespace
{

using namespace morvell_test;

TEST(PbcProperty, TextsAndRanges)
{
    struct Case {
        DWORD kind;
        int value;
        const char* text;
    };
    // Longer waits are shown in steps of 10 seconds: 125 becomes 130 seconds, 2' 10", and 175
    // becomes 180, 3' 00", while 5 is shown exactly. 9999 is first cut to 2000 seconds, 33' 20".
    // Play times are not rounded, so 125 stays 2' 05". A negative wait means infinite, a loop of 0
    // means forever, and a reference without a target reads "<unreferenced>".
    const Case cases[] = {
        { PROP_BSN, 7, "7" },
        { PROP_WAIT, 0, "don't wait" },
        { PROP_WAIT, 5, "wait 5\" stepping 1\"" },
        { PROP_WAIT, -1, "infinite" },
        { PROP_WAIT, 125, "wait 2' 10\" stepping 10\"" },
        { PROP_WAIT, 175, "wait 3' 00\" stepping 10\"" },
        { PROP_WAIT, 9999, "wait 33' 20\" stepping 10\"" }, // kept within 2000
        { PROP_AUTOWAIT, -7, "infinite" },
        { PROP_LOOP, 0, "repeat forever" },
        { PROP_LOOP, 1, "play once" },
        { PROP_LOOP, 3, "play 3 times" },
        { PROP_PLAYTIME, 0, "play to end" },
        { PROP_PLAYTIME, 1, "play first 1 second" },
        { PROP_PLAYTIME, 30, "play first 30 seconds" },
        { PROP_PLAYTIME, 125, "play first 2' 05\"" },
        { PROP_JUMP, 1, "immediate" },
        { PROP_JUMP, 0, "delayed" },
        { PROP_VOLUME, 0, "stop PBC" },
        { PROP_VOLUME, 2, "switch to volume #2" },
        { PROP_PREV, 0, "<unreferenced>" },
    };
    for (const Case& c : cases) {
        CPropertyItem p(c.kind, nullptr);
        // The value is assigned directly, past SetValue and its limits, so GetText has to cope
        // with out-of-range numbers by itself.
        p.value = c.value;
        EXPECT_EQ(std::string(p.GetText()), c.text) << std::hex << c.kind << " " << std::dec << c.value;
    }
    CPropertyItem play(PROP_PLAYTIME, nullptr);
    // SetValue limits what is stored, not just what is shown: 5000 is kept as 4369.
    play.SetValue(5000);
    EXPECT_EQ(play.value, 4369);
    // A loop property starts at 1, "play once", and its constructor also hangs a jump property
    // below it.
    CPropertyItem loop(PROP_LOOP, nullptr);
    EXPECT_EQ(loop.value, 1);
    ASSERT_NE(loop.sub, nullptr);
    EXPECT_EQ(loop.sub->kind, (DWORD)PROP_JUMP);
}

// A parent window that answers the tree's chapter questions with the chapters of one item.
class TreeParent : public CDialog
{
public:
    TreeParent()
        : CDialog(IDD_STEP_PROGRESS)
    {
    }
    // The chapters to hand out, in order; the pointers are only lent by the test's media item.
    std::vector<CObject*> answers;
    // Each notice is recorded as its WPARAM and the object it names, so a test can check both.
    std::vector<std::pair<WPARAM, CObject*>> removed, changed;

protected:
    LRESULT OnAsk(WPARAM, LPARAM index)
    {
        // An index past the end is answered with null, so a question too many cannot read outside
        // the vector.
        return index < (LPARAM)answers.size() ? (LRESULT)answers[index] : 0;
    }
    LRESULT OnRemoved(WPARAM w, LPARAM o)
    {
        removed.push_back({ w, reinterpret_cast<CObject*>(o) });
        return 0;
    }
    LRESULT OnChanged(WPARAM w, LPARAM o)
    {
        changed.push_back({ w, reinterpret_cast<CObject*>(o) });
        return 0;
    }
    void OnOK() override { }
    void OnCancel() override { }
    DECLARE_MESSAGE_MAP()
};

// Without these entries the three messages would fall through to default handling, and the tree
// would get no chapters and the test no notices.
BEGIN_MESSAGE_MAP(TreeParent, CDialog)
ON_MESSAGE(PBCM_ASK_CHAPTERS, OnAsk)
ON_MESSAGE(PBCM_REMOVED, OnRemoved)
ON_MESSAGE(PBCM_CHANGED, OnChanged)
END_MESSAGE_MAP()

class PbcTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree is a child window, so the parent has to exist first; TearDown destroys them in
        // the opposite order.
        ASSERT_TRUE(parent_.Create(IDD_STEP_PROGRESS));
        ASSERT_TRUE(
            tree_.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 300, 400), &parent_, 1));
        // The second argument is the chapter's start in seconds; the third one, 42, shows up later
        // in a label as "0:42".
        holiday_.AddTail(static_cast<CObject*>(new CEntry(&holiday_, 0)));
        holiday_.AddTail(static_cast<CObject*>(new CEntry(&holiday_, 10)));
        holiday_.AddTail(static_cast<CObject*>(new CEntry(&holiday_, 42)));
        holiday_.AddTail(static_cast<CObject*>(new CEntry(&holiday_, 70)));
    }
    void TearDown() override
    {
        tree_.DestroyWindow();
        parent_.DestroyWindow();
    }
    // Sends an edit request as a drop on the tree would carry it. In these tests action 0 adds a
    // play list, 1 a selection, 2 an end item, and 6 a reference in the current group. A null
    // target appends. SendMessage returns only when the work is done, so the request can live on
    // the stack.
    void request(int action, CObject* object, HTREEITEM target = nullptr, int count = 0)
    {
        PbcEditRequest r {};
        r.targetRow = target;
        r.action = action;
        r.object = object;
        r.count = count;
        tree_.SendMessage(PBCM_EDIT, 2, (LPARAM)&r);
    }
    // Labels of the top-level rows in display order; child rows are not visited.
    std::vector<std::string> topRows()
    {
        std::vector<std::string> rows;
        for (HTREEITEM r = tree_.GetRootItem(); r; r = tree_.GetNextSiblingItem(r))
            rows.push_back(std::string(tree_.GetItemText(r)));
        return rows;
    }
    // Gives null when the list has fewer items, so callers that are unsure should assert on it.
    CPbcItem* item(int n)
    {
        POSITION pos = list_.FindIndex(n);
        return pos ? static_cast<CPbcItem*>(list_.GetAt(pos)) : nullptr;
    }
    // Unlike item(), this makes no check: n must be from 0 to 3, the four chapters added in SetUp.
    CEntry* chapter(int n) { return static_cast<CEntry*>(holiday_.GetAt(holiday_.FindIndex(n))); }

    // The order of these members matters: list_ is built with the address of videoType_, and tree_
    // with the address of list_.
    int videoType_ = 2;
    CPbcList list_ { &videoType_ };
    CPbcTreeCtrl tree_ { &list_ };
    TreeParent parent_;
    CMediaItem holiday_ { "/m/holiday.mpg", "holiday.mpg" };
    CMediaItem beach_ { "/m/beach.mpg", "beach.mpg" };
};

TEST_F(PbcTree, ItemsLabelsAndNumbers)
{
    // A single item of its kind carries no number. As soon as the second arrives both are
    // numbered, so adding or removing one item can change the labels of others.
    request(0, &holiday_);
    EXPECT_EQ(topRows(), std::vector<std::string> { "play-holiday" });
    request(0, &beach_);
    request(2, nullptr); // an end item
    EXPECT_EQ(topRows(), (std::vector<std::string> { "play1-holiday", "play2-beach", "end-<unreferenced>" }));
    EXPECT_TRUE(tree_.hasEnd);
    // The count message takes a kind and counts only that one; 0 counts all three items, the end
    // item included.
    EXPECT_EQ(tree_.SendMessage(PBCM_COUNT, PBC_PLAYLIST), 2);
    EXPECT_EQ(tree_.SendMessage(PBCM_COUNT, 0), 3);
    EXPECT_EQ(CountPbcItems(nullptr, 1), -1);

    // Inserted before the row it was dropped on, then renumbered.
    request(0, &beach_, tree_.GetRootItem());
    EXPECT_EQ(topRows(),
        (std::vector<std::string> { "play1-beach", "play2-holiday", "play3-beach", "end-<unreferenced>" }));
    // Three play lists and eight more make eleven, so the numbers grow to two digits and the first
    // row changes from "play1" to "play01".
    for (int i = 0; i < 8; ++i)
        request(0, &beach_);
    EXPECT_EQ(topRows()[0], "play01-beach");
    // Here -1 as the last argument gives a two-digit number, although 3 alone would need only one.
    EXPECT_EQ(PbcNumbered("sel", 3, -1), "sel03");

    // The group rows count their entries.
    HTREEITEM first = tree_.GetRootItem();
    // The children of an item row are its groups: the settings first, then the entries with their
    // count in front.
    HTREEITEM settings = tree_.GetChildItem(first);
    EXPECT_EQ(std::string(tree_.GetItemText(settings)), "Properties");
    EXPECT_EQ(std::string(tree_.GetItemText(tree_.GetNextSiblingItem(settings))), "1 Play-Item");
}

TEST_F(PbcTree, ChapterSelectionsAreChained)
{
    // The first chapter is left out on purpose, so positions in the chain and in the media item
    // differ: ch(0) is chapter(1).
    parent_.answers = { chapter(1), chapter(2), chapter(3) };
    // With a count of 3 the tree does not get the chapters in the request; it asks its parent for
    // them by index and receives the answers set above.
    request(1, &holiday_, nullptr, 3);
    CPbcItem* sel = item(0);
    ASSERT_NE(sel, nullptr);
    CProperties* chapters = sel->Group(GROUP_CHAPTERS);
    ASSERT_NE(chapters, nullptr);
    ASSERT_EQ(chapters->GetCount(), 3);
    auto ch = [&](int n) { return static_cast<CPbcItem*>(chapters->GetAt(chapters->FindIndex(n))); };
    // Looks up a property of the given kind in an item's selection settings. The results are
    // compared as pointers, so equal means the very same object and not just the same value.
    auto prop = [](CPbcItem* i, DWORD k) { return i->Group(GROUP_SELECTION_SETTINGS)->FindKind(k); };
    // The chain runs from the owner through its chapters: sel, ch(0), ch(1), ch(2), with prev
    // pointing back and the last next left empty.
    EXPECT_EQ(prop(sel, PROP_NEXT)->target, ch(0));
    EXPECT_EQ(prop(ch(0), PROP_PREV)->target, sel);
    EXPECT_EQ(prop(ch(0), PROP_NEXT)->target, ch(1));
    EXPECT_EQ(prop(ch(1), PROP_PREV)->target, ch(0));
    EXPECT_EQ(prop(ch(2), PROP_NEXT)->target, nullptr);
    // Shared settings are the owner's.
    EXPECT_EQ(prop(ch(1), PROP_WAIT), prop(sel, PROP_WAIT));
    EXPECT_NE(prop(ch(1), PROP_PREV), prop(sel, PROP_PREV));
    // ch(1) is the third chapter of the file, starting at 42 seconds, so its label counts chapters
    // from 1 within the media item and not within the chain.
    EXPECT_EQ(std::string(ch(1)->GetLabel()), "sel-chapter 3 {0:42,0000}");
    EXPECT_EQ(std::string(sel->GetLabel()), "sel-holiday");
    EXPECT_EQ(std::string(tree_.GetItemText(tree_.GetRootItem())), "sel-holiday");

    // References shared with the owner are reset from the owner's rows only; a chapter's own
    // chain references and the shared values stay resettable.
    struct Row {
        CPbcItem* under;
        DWORD kind;
        CPbcItem* owner;
        BOOL reset;
    };
    const Row rows[] = { { sel, PROP_RETURN, sel, TRUE }, { ch(1), PROP_RETURN, sel, FALSE },
        { ch(1), PROP_TIMEOUT, sel, FALSE }, { ch(1), PROP_NEXT, ch(1), TRUE },
        { ch(1), PROP_WAIT, sel, TRUE } };
    for (const Row& r : rows) {
        // A shared property has a row under the owner and under each chapter, so the object alone
        // does not settle which row is meant. The second argument limits the search to the rows
        // below one item.
        tree_.current = tree_.RowOf(prop(r.owner, r.kind), tree_.RowOf(r.under));
        ASSERT_NE(tree_.current, nullptr) << r.kind;
        BOOL change, reset, remove, insert;
        tree_.CommandStates(&change, &reset, &remove, &insert);
        EXPECT_EQ(reset, r.reset) << r.kind;
        // A property row can be neither removed nor used as a place to insert, whoever owns it.
        EXPECT_FALSE(remove || insert);
    }
    tree_.current = nullptr;

    // A removed chapter leaves the chain; an added one joins it.
    tree_.SendMessage(PBCM_REMOVED, 2, (LPARAM)chapter(2));
    ASSERT_EQ(chapters->GetCount(), 2);
    EXPECT_EQ(prop(ch(0), PROP_NEXT)->target, ch(1));
    EXPECT_EQ(prop(ch(1), PROP_NEXT)->target, nullptr);
    // A change notice for a chapter that has no item in the chain adds one, and the next
    // references are extended to reach it.
    tree_.SendMessage(PBCM_CHANGED, 2, (LPARAM)chapter(2));
    EXPECT_EQ(chapters->GetCount(), 3);
    EXPECT_EQ(prop(ch(1), PROP_NEXT)->target, ch(2));
}

TEST_F(PbcTree, DeletingAndReferences)
{
    request(0, &holiday_);
    request(1, &beach_);
    CPbcItem* play = item(0);
    CPbcItem* sel = item(1);
    // The selection's group 0x20 references the play list.
    tree_.current = tree_.GetChildItem(tree_.RowOf(sel));
    tree_.current = tree_.GetNextSiblingItem(tree_.current);
    ASSERT_EQ(static_cast<CProperties*>(tree_.RowObject(tree_.current))->kind, (DWORD)GROUP_SELECTIONS);
    // Action 6 works on the current row, so tree_.current has to be on the group before the
    // request is sent.
    request(6, play);
    EXPECT_EQ(sel->Group(GROUP_SELECTIONS)->GetCount(), 1);
    // Its prev reference too.
    sel->Group(GROUP_SELECTION_SETTINGS)->FindKind(PROP_PREV)->target = play;

    tree_.current = tree_.RowOf(play);
    BOOL change, reset, remove, insert;
    // An item row is the reverse of a property row: it can be removed or inserted at, but has no
    // value to change.
    tree_.CommandStates(&change, &reset, &remove, &insert);
    EXPECT_FALSE(change);
    EXPECT_TRUE(remove);
    EXPECT_TRUE(insert);
    // Deleting the play list must also clear both references to it in the selection: the entry
    // leaves the group, and prev becomes null. Otherwise they would point to an item that is no
    // longer in the list.
    tree_.SendMessage(PBCM_DELETE);
    EXPECT_EQ(list_.GetCount(), 1);
    EXPECT_EQ(sel->Group(GROUP_SELECTIONS)->GetCount(), 0);
    EXPECT_EQ(sel->Group(GROUP_SELECTION_SETTINGS)->FindKind(PROP_PREV)->target, nullptr);
    EXPECT_EQ(topRows(), std::vector<std::string> { "sel-beach" });
    ASSERT_FALSE(parent_.removed.empty());
    EXPECT_EQ(parent_.removed.back().first, 1u);

    // Nothing current: a beep.
    platform::ScriptedMessageBoxes boxes;
    tree_.current = nullptr;
    // The selection is cleared along with current, so the command has no row left to work on.
    tree_.SelectItem(nullptr);
    tree_.SendMessage(PBCM_DELETE);
    EXPECT_EQ(boxes.beeps().size(), 1u);
    tree_.CommandStates(&change, &reset, &remove, &insert);
    // Inserting stays possible with nothing current, while removing needs a row.
    EXPECT_TRUE(insert);
    EXPECT_FALSE(remove);
}

TEST_F(PbcTree, ValuesAreSetAndReset)
{
    request(0, &holiday_);
    CPropertyItem* wait = item(0)->Group(GROUP_PLAY_SETTINGS)->FindKind(PROP_WAIT);
    HTREEITEM row = tree_.RowOf(wait);
    ASSERT_NE(row, nullptr);
    PbcRowValue rv { row, 125 };
    // The exact value is stored and only the text is rounded: 125 stays 125, while the row reads
    // 2' 10".
    tree_.SendMessage(PBCM_SET_VALUE, 1, (LPARAM)&rv);
    EXPECT_EQ(wait->value, 125);
    EXPECT_EQ(std::string(tree_.GetItemText(row)), "wait 2' 10\" stepping 10\"");
    tree_.current = row;
    BOOL change, reset, remove, insert;
    tree_.CommandStates(&change, &reset, &remove, &insert);
    EXPECT_TRUE(change && reset);
    EXPECT_FALSE(remove || insert);
    // Reset acts on the current row and returns the property to its starting value of 0,
    // refreshing the row's text as well.
    tree_.SendMessage(PBCM_RESET_VALUE);
    EXPECT_EQ(wait->value, 0);
    EXPECT_EQ(std::string(tree_.GetItemText(row)), "don't wait");
}

TEST_F(PbcTree, ItemsMoveByDragAndDrop)
{
    request(0, &holiday_);
    request(0, &beach_);
    request(1, &holiday_);
    // Dropping the third item on the first puts it before that row. The play lists keep their
    // numbers, since the moved selection is of another kind.
    PbcRowMove move { tree_.RowOf(item(2)), tree_.RowOf(item(0)) };
    tree_.SendMessage(PBCM_MOVE, 0, (LPARAM)&move);
    pump(); // the move itself is posted
    EXPECT_EQ(topRows(), (std::vector<std::string> { "sel-holiday", "play1-holiday", "play2-beach" }));
    // After the first move item(0) is the selection. A null target sends it to the end, and with
    // WPARAM 2 the move is done before SendMessage returns, so no pump() is needed.
    PbcRowMove toEnd { tree_.RowOf(item(0)), nullptr };
    tree_.SendMessage(PBCM_MOVE, 2, (LPARAM)&toEnd);
    EXPECT_EQ(topRows(), (std::vector<std::string> { "play1-holiday", "play2-beach", "sel-holiday" }));
}

class PbcDialogs : public ::testing::Test
{
};

TEST_F(PbcDialogs, PropertyPopupGroups)
{
    // A wait of -1: "Infinite" chosen, the number edit disabled showing -1.
    int wait = -1, waitDefault = 0;
    // The popup works on the caller's variable through a pointer and stores the new value there on
    // OK, so the variable must outlive the popup.
    CPbcPropertyDlg popup(PROP_WAIT, &wait, &waitDefault);
    ASSERT_TRUE(popup.Open(nullptr));
    EXPECT_EQ(popup.Group(), 'B');
    EXPECT_TRUE(popup.IsDlgButtonChecked(163));
    EXPECT_FALSE(popup.GetDlgItem(166)->IsWindowEnabled());
    CString text;
    popup.GetDlgItemText(166, text);
    EXPECT_EQ(std::string(text), "-1");
    // CheckRadioButton changes the marks without notifying the dialog, so the click that enables
    // the edit is sent separately. The -1 in the edit is then replaced by 1, a value that fits the
    // number choice.
    popup.CheckRadioButton(163, 165, 165);
    popup.SendMessage(WM_COMMAND, MAKEWPARAM(165, BN_CLICKED), (LPARAM)popup.GetDlgItem(165)->m_hWnd);
    EXPECT_TRUE(popup.GetDlgItem(166)->IsWindowEnabled());
    popup.GetDlgItemText(166, text);
    EXPECT_EQ(std::string(text), "1");
    popup.SetDlgItemText(166, "30");
    popup.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(wait, 30);
    EXPECT_FALSE(popup.GetDlgItem(172)->IsWindowVisible()); // group D is hidden
    popup.DestroyWindow();

    // A loop of 0: "Repeat forever"; OK without changes stores 0.
    int loop = 0, loopDefault = 1;
    CPbcPropertyDlg loopPopup(PROP_LOOP, &loop, &loopDefault);
    ASSERT_TRUE(loopPopup.Open(nullptr));
    EXPECT_TRUE(loopPopup.IsDlgButtonChecked(159));
    loopPopup.GetDlgItemText(159, text);
    EXPECT_EQ(std::string(text), "Repeat forever");
    loopPopup.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(loop, 0);
    loopPopup.DestroyWindow();

    // Group D checks its range always: 0 keeps the popup open.
    int bsn = 0, bsnDefault = 1;
    platform::ScriptedMessageBoxes boxes;
    CPbcPropertyDlg bsnPopup(PROP_BSN, &bsn, &bsnDefault);
    ASSERT_TRUE(bsnPopup.Open(nullptr));
    // The popup is shown explicitly, so that the visibility check after the refused OK has a
    // meaning.
    bsnPopup.ShowWindow(SW_SHOW);
    bsnPopup.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(bsnPopup.IsWindowVisible());
    // After the click on button 151 the popup holds 1, the same as bsnDefault, and the next OK is
    // accepted.
    bsnPopup.SendMessage(WM_COMMAND, MAKEWPARAM(151, BN_CLICKED), (LPARAM)bsnPopup.GetDlgItem(151)->m_hWnd);
    bsnPopup.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(bsn, 1);
    bsnPopup.DestroyWindow();
}

TEST_F(PbcDialogs, QuestionBoxAnswers)
{
    struct Case {
        int button;
        WORD result;
    };
    for (Case c : { Case { IDYES, 1 }, Case { 375, 2 }, Case { IDNO, 4 } }) {
        // A new recorder for each pass keeps the beeps apart, so the check below can demand
        // exactly one for each box.
        platform::ScriptedMessageBoxes boxes;
        CQuestionBox box(
            "There already exists an item of this chapter in the list.\nAdd anyway?", nullptr, "Duplicate");
        // Open returns while the box is still up, which lets the test read its texts and press a
        // button from the same thread.
        ASSERT_TRUE(box.Open(nullptr));
        CString caption, text;
        box.GetWindowText(caption);
        box.GetDlgItemText(145, text);
        EXPECT_EQ(std::string(caption), "Duplicate");
        EXPECT_EQ(
            std::string(text), "There already exists an item of this chapter in the list.\nAdd anyway?");
        EXPECT_EQ(boxes.beeps(), std::vector<UINT> { MB_ICONQUESTION });
        box.SendMessage(
            WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), (LPARAM)box.GetDlgItem(c.button)->m_hWnd);
        // The result is read from the object once the button was handled: 1 for yes, 2 for button
        // 375 and 4 for no.
        EXPECT_EQ(box.result, c.result);
        box.DestroyWindow();
    }
}

} // namespace
