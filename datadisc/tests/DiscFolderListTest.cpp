/*
 * Checks the list of a disc folder's contents at two levels. The text helpers are called directly
 * with fixed values, while the fixture creates a real report list inside a host window and reads
 * the cells back after rows are added, sorted or deleted. Row order is checked through the names
 * in column 0, and the record behind a row is looked up by its current index, so these tests also
 * show that records follow their rows when others are inserted above.
 */
#include "datadisc/DiscFolderList.h"
#include "datadisc/tests/HostWindow.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

using datadisc_test::HostWindow;

struct ListFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 600, 300), &host, 1006));
        list.InsertColumn(0, "    File Name", LVCFMT_LEFT, 200);
        list.InsertColumn(1, "Type", LVCFMT_CENTER, 100);
        list.InsertColumn(2, "Size", LVCFMT_CENTER, 80);
        list.InsertColumn(3, "    Date", LVCFMT_LEFT, 310);
    }
    std::vector<CString> names()
    {
        std::vector<CString> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, 0));
        return out;
    }
    // Sends the parent the notification a header click produces. SendMessage returns only after it
    // is handled, so names() can be read straight away. The id must match the one given to Create.
    void clickColumn(int column)
    {
        NMLISTVIEW nm {};
        nm.hdr.hwndFrom = list.m_hWnd;
        nm.hdr.idFrom = 1006;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = column;
        host.SendMessage(WM_NOTIFY, 1006, (LPARAM)&nm);
    }

    // Declared before the list so that it is destroyed after it: members go in reverse order.
    HostWindow host;
    CDiscFolderList list;
};

} // namespace

TEST(DiscFolderListTexts, SizesInWholeKilobytesGrouped)
{
    // Sizes round up and never show less than 1 KB: 5000000 / 1024 is 4882.8, shown as 4,883. The
    // last case is the largest 32-bit signed value, where adding 1023 before dividing would
    // overflow a 32-bit long.
    const struct {
        long size;
        const char* text;
    } cases[] = {
        { 0, "1 KB" },
        { 1, "1 KB" },
        { 1024, "1 KB" },
        { 1025, "2 KB" },
        { 5000000, "4,883 KB" },
        { 2147483647, "2,097,152 KB" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CDiscFolderList::FormatSizeText(c.size), c.text) << c.size;
}

TEST(DiscFolderListTexts, UnknownTypesAreNamedByTheirExtension)
{
    EXPECT_STREQ(CDiscFolderList::GetTypeName("/tmp/notes.xyzq"), "XYZQ File");
    EXPECT_STREQ(CDiscFolderList::GetTypeName("/tmp/qzxv-no-extension"), "File");
    EXPECT_STRNE(CDiscFolderList::GetTypeName("/tmp/page.html"), "HTML File");
}

TEST(DiscFolderListTexts, TimesInTwelveHourForm)
{
    EXPECT_STREQ(
        CDiscFolderList::FormatModified(COleDateTime(2024, 3, 7, 15, 4, 5)), "03-07-24, 03:04:05 PM");
}

TEST_F(ListFixture, FoldersGoToTheTopInReverseOrderFilesFollowInOrder)
{
    // Each folder is inserted at row 0 and each file at the end: b.txt; A, b.txt; A, b.txt, a.txt;
    // then B above them all.
    list.AddRow("/x/b.txt", "b.txt", 0, 0, 10);
    list.AddRow("\\A", "A", 1, 0, 0);
    list.AddRow("/x/a.txt", "a.txt", 0, 0, 3000);
    list.AddRow("\\B", "B", 1, 0, 0);
    EXPECT_EQ(names(), (std::vector<CString> { "B", "A", "b.txt", "a.txt" }));
    EXPECT_STREQ(list.GetItemText(0, 1), "Folder");
    EXPECT_STREQ(list.GetItemText(0, 2), "");
    EXPECT_STREQ(list.GetItemText(3, 2), "3 KB");
    EXPECT_EQ(list.IsFolderRow(0), 1);
    EXPECT_EQ(list.IsFolderRow(2), 0);
    EXPECT_STREQ(list.RowRecord(1)->m_strPath, "\\A");
    EXPECT_STREQ(list.RowRecord(3)->m_strPath, "/x/a.txt");
}

TEST_F(ListFixture, ColumnClicksToggleTheDirectionAndKeepFoldersByTheColumnsRule)
{
    list.AddRow("/x/b.dat", "b.dat", 0, 2.0, 10);
    list.AddRow("\\Zed", "Zed", 1, 3.0, 0);
    list.AddRow("/x/a.dat", "A.dat", 0, 1.0, 3000);

    clickColumn(0); // the first click sorts ascending, the second descending
    EXPECT_EQ(names(), (std::vector<CString> { "Zed", "A.dat", "b.dat" }));
    clickColumn(0);
    EXPECT_EQ(names(), (std::vector<CString> { "b.dat", "A.dat", "Zed" }));
    // Only the first row is checked because both files share the .dat type, which leaves their
    // order open.
    clickColumn(1); // a new column: ascending; folders first either way
    EXPECT_EQ(names()[0], "Zed");
    clickColumn(1);
    EXPECT_EQ(names()[0], "Zed");
    clickColumn(2);
    EXPECT_EQ(names(), (std::vector<CString> { "Zed", "b.dat", "A.dat" }));
    clickColumn(3); // dates: no folder rule
    EXPECT_EQ(names(), (std::vector<CString> { "A.dat", "b.dat", "Zed" }));
    // 0.5 is the earliest date, so c.dat comes first only if sorting again keeps the ascending
    // direction instead of toggling it.
    list.AddRow("/x/c.dat", "c.dat", 0, 0.5, 1);
    list.SortByCurrentColumn();
    EXPECT_EQ(names()[0], "c.dat");
}

TEST_F(ListFixture, RecordsGoWithTheirRows)
{
    // Rows leave in three ways: one deleted singly, the other 19 cleared together, and the last
    // five still present when the window is destroyed.
    for (int i = 0; i < 20; ++i)
        list.AddRow("\\F", "F", 1, 0, 0);
    list.DeleteItem(0);
    list.DeleteAllItems();
    for (int i = 0; i < 5; ++i)
        list.AddRow("/x/f", "f", 0, 0, 0);
    list.DestroyWindow(); // LeakSanitizer tells when a record stays
    SUCCEED();
}

// The second way of adding a row: the time as a file time, shown month-day-year with a
// 12-hour clock and "a" or "p"; the rest as AddRow makes it.
TEST_F(ListFixture, RowsFromAFileTimeShowItInTheirOwnForm)
{
    struct Case {
        int hour, minute;
        const char* text;
    } cases[] = {
        { 0, 5, "3-07-04 ,12:05a)" },
        { 9, 30, "3-07-04 ,9:30a)" },
        { 12, 0, "3-07-04 ,12:00p)" },
        { 23, 59, "3-07-04 ,11:59p)" },
    };
    for (const Case& c : cases) {
        // 7 March 2004 at that local time, as a file time.
        std::tm local {};
        local.tm_year = 104;
        local.tm_mon = 2;
        local.tm_mday = 7;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_isdst = -1;
        // mktime counts seconds from 1970 and a file time counts 100-nanosecond ticks from 1601,
        // hence the 11644473600 seconds added before scaling.
        const uint64_t ticks = (uint64_t(std::mktime(&local)) + 11644473600ull) * 10000000ull;
        const FILETIME time { DWORD(ticks), DWORD(ticks >> 32) };
        list.DeleteAllItems();
        list.AddRow("/x/a.dat", "a.dat", 0, 1.0, 10);
        // Returns the new row's index, 1 after a.dat. The folder added next goes to the top and
        // moves this row to 2, where the checks below read it.
        EXPECT_EQ(list.AddRowWithFileTime("/x/notes.xyz", "notes.xyz", 0, time, 5000), 1);
        list.AddRowWithFileTime("/x/F", "F", 1, time, 0);
        EXPECT_EQ(names(), (std::vector<CString> { "F", "a.dat", "notes.xyz" }));
        EXPECT_STREQ(list.GetItemText(2, 3), c.text);
        EXPECT_STREQ(list.GetItemText(2, 2), "5 KB");
        EXPECT_STREQ(list.GetItemText(2, 1), "XYZ File");
        EXPECT_STREQ(list.GetItemText(0, 1), "Folder");
        EXPECT_STREQ(list.GetItemText(0, 2), "");
        EXPECT_EQ(list.RowRecord(2)->m_nSize, 5000);
        EXPECT_EQ(COleDateTime(list.RowRecord(2)->m_dtModified).GetHour(), c.hour);
    }
}
