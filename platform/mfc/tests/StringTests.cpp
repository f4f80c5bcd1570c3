// CString and the collections.
#include "platform/mfc/afx.h"
#include "platform/mfc/tests/resource.h"

#include <gtest/gtest.h>

// Checks the string class and the array, list and map classes against fixed expected results. Each
// test builds its own objects, but inside a test the steps act on the same string or container, so
// a later expectation rests on the edits before it. The expected texts for IDS_FORMAT and
// IDS_GREETING mirror the string resources and must change together with them.
TEST(CString, FormatTakesCStringArgumentsAndResourceFormats)
{
    CString name("disc");
    CString s;
    // The same string goes in once as an object and once as a pointer, and both must print alike;
    // %03d pads 7 to 007.
    s.Format("%s-%03d-%s", name, 7, (LPCTSTR)name);
    EXPECT_EQ(s, "disc-007-disc");
    s.Format(IDS_FORMAT, 3, name);
    EXPECT_EQ(s, "3 of disc");
    s.AppendFormat(" %c", 'x');
    EXPECT_EQ(s, "3 of disc x");
    // Longer than any fixed buffer.
    s.Format("%s", CString('a', 5000));
    EXPECT_EQ(s.GetLength(), 5000);
}

TEST(CString, ExtractionAndSearchClampAsTheClassLibrary)
{
    // Positions count from 0: f is at 5, "to" at 11, S at 14, the slash at 15. A negative start
    // counts as 0, so Mid(-3, 4) gives "Burn".
    CString s("Burn files to S/VCD");
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        { s.Mid(5), "files to S/VCD" },
        { s.Mid(5, 5), "files" },
        { s.Mid(100), "" },
        { s.Mid(-3, 4), "Burn" },
        { s.Left(4), "Burn" },
        { s.Left(100), "Burn files to S/VCD" },
        { s.Right(3), "VCD" },
        { s.Right(-1), "" },
        { s.SpanExcluding(" "), "Burn" },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(s.Find('f'), 5);
    EXPECT_EQ(s.Find("to"), 11);
    EXPECT_EQ(s.Find("to", 12), -1);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find('B', 50), -1);
    EXPECT_EQ(s.ReverseFind('/'), 15);
    // The earliest match in the string wins, not the first character of the set: S at 14 comes
    // before the slash at 15.
    EXPECT_EQ(s.FindOneOf("/S"), 14);
}

TEST(CString, EditingOperations)
{
    CString s("  a_b_c  ");
    s.Trim();
    EXPECT_EQ(s, "a_b_c");
    EXPECT_EQ(s.Replace('_', ' '), 2);
    EXPECT_EQ(s, "a b c");
    EXPECT_EQ(s.Replace("b", "BB"), 1);
    EXPECT_EQ(s, "a BB c");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove(' '), 2);
    EXPECT_EQ(s, "aBBc");
    s.Insert(1, "--");
    EXPECT_EQ(s, "a--BBc");
    s.Delete(1, 2);
    EXPECT_EQ(s.MakeUpper(), "ABBC");
    EXPECT_EQ(s.MakeLower(), "abbc");
    EXPECT_EQ(s.CompareNoCase("ABBC"), 0);
    EXPECT_LT(s.Compare("abbd"), 0);
    CString t("x.vcd");
    // The argument is a set of characters, not a suffix: "disc.vcd" would lose its own c as well
    // and end as "dis".
    t.TrimRight(".vcd");
    EXPECT_EQ(t, "x");
    // Tokenize keeps its place in pos, which must start at 0. Empty fields are skipped, and pos
    // turns -1 once no token is left.
    int pos = 0;
    CString list("a,,b;c");
    EXPECT_EQ(list.Tokenize(",;", pos), "a");
    EXPECT_EQ(list.Tokenize(",;", pos), "b");
    EXPECT_EQ(list.Tokenize(",;", pos), "c");
    EXPECT_EQ(list.Tokenize(",;", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CString, BufferAccessAndStringResources)
{
    CString s;
    char* b = s.GetBuffer(10);
    strcpy(b, "abc");
    // Without an argument the length is taken from the terminating null that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    b = s.GetBufferSetLength(2);
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, "a");
    // MAKEINTRESOURCE ids load the string table entry.
    CString g((LPCTSTR)MAKEINTRESOURCE(IDS_GREETING));
    EXPECT_EQ(g, "Hello \"quoted\" \tworld\n");
    // A failed load also empties the string, which held "a" until here.
    EXPECT_FALSE(s.LoadString(9999));
    EXPECT_TRUE(s.IsEmpty());
    char buf[8];
    EXPECT_EQ(LoadString(nullptr, IDS_GREETING, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Hello \"");
}

TEST(Collections, ArraysListsAndMaps)
{
    CStringArray a;
    a.Add("b");
    a.InsertAt(0, "a");
    // Growing from two elements to four leaves index 2 as an empty string.
    a.SetAtGrow(3, "d");
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[2], "");
    a.RemoveAt(2);
    EXPECT_EQ(a.GetUpperBound(), 2);
    EXPECT_EQ(a[2], "d");
    EXPECT_THROW(a.GetAt(3), std::out_of_range);

    CDWordArray d;
    d.SetSize(3);
    d[1] = 5;
    EXPECT_EQ(d.GetAt(1), 5u);

    CPtrList l;
    int x = 1, y = 2, z = 3;
    POSITION py = l.AddTail(&y);
    l.AddHead(&x);
    l.InsertAfter(py, &z);
    EXPECT_EQ(l.GetCount(), 3);
    POSITION p = l.GetHeadPosition();
    EXPECT_EQ(l.GetNext(p), &x);
    EXPECT_EQ(l.GetNext(p), &y);
    EXPECT_EQ(l.GetNext(p), &z);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(l.Find(&z), l.GetTailPosition());
    l.RemoveAt(l.FindIndex(1));
    EXPECT_EQ(l.GetHead(), &x);
    EXPECT_EQ(l.GetTail(), &z);

    CMapStringToString m;
    m["Home page"] = "http://a";
    m.SetAt("Support", "http://b");
    CString v;
    EXPECT_TRUE(m.Lookup("Support", v));
    EXPECT_EQ(v, "http://b");
    EXPECT_FALSE(m.Lookup("support", v));
    int n = 0;
    // GetNextAssoc moves q on and sets it to null after the last pair; only the count is checked,
    // not the order.
    for (POSITION q = m.GetStartPosition(); q;) {
        CString k;
        m.GetNextAssoc(q, k, v);
        ++n;
    }
    EXPECT_EQ(n, 2);
}
