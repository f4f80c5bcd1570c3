// CArchive's byte layout, object graphs and refusal of damaged input.
#include "platform/mfc/afx.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Checks CArchive against fixed byte sequences held in a CMemFile, and CFile against a real file
// in a temporary folder. The round trips store through one archive, end it so that its buffer
// reaches the file, seek back to the start and load through a second archive. Damaged input comes
// as tables of bytes, each paired with the exception cause it must raise. CItem, with its single
// LONG, is the class named in those bytes, and COther is the class an owned load must turn away.
class CItem : public CObject
{
    DECLARE_SERIAL(CItem)
public:
    // Loading creates the object with this constructor and then lets Serialize fill in the value.
    CItem() = default;
    explicit CItem(LONG v)
        : value(v)
    {
    }
    void Serialize(CArchive& ar) override
    {
        // Both directions must handle the same fields in the same order, as the stream does not
        // name them.
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    LONG value = 0;
};
// The last argument is the schema number stored with the class; the "wrong schema" case below has
// 2 in its place.
IMPLEMENT_SERIAL(CItem, CObject, 1)

namespace
{

// Leaves the file position at the end, so a caller must seek back before loading.
std::vector<unsigned char> bytes(CMemFile& f)
{
    std::vector<unsigned char> out((size_t)f.GetLength());
    f.SeekToBegin();
    f.Read(out.data(), (UINT)out.size());
    return out;
}

} // namespace

TEST(CArchive, ObjectListLayoutAndRoundTrip)
{
    CItem a(7), b(9);
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    // The second a must come out as a back-reference, not as a second copy.
    list.AddTail(&a);
    list.AddTail((CObject*)nullptr);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        list.Serialize(ar);
    }
    // Classes and objects share one numbering from 1: CItem is 1, a is 2 and b is 3. A class
    // reference sets the top bit, so class 1 is 0x8001, stored low byte first as 01 80.
    std::vector<unsigned char> want = {
        0x04, 0x00, // count
        0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'I', 't', 'e', 'm', // new class, schema 1
        0x07, 0x00, 0x00, 0x00, // a
        0x01, 0x80, // class 1 again
        0x09, 0x00, 0x00, 0x00, // b
        0x02, 0x00, // a again (object index 2)
        0x00, 0x00, // null
    };
    EXPECT_EQ(bytes(f), want);

    f.SeekToBegin();
    CObList back;
    {
        CArchive ar(&f, CArchive::load);
        back.Serialize(ar);
    }
    ASSERT_EQ(back.GetCount(), 4);
    POSITION p = back.GetHeadPosition();
    auto* ra = dynamic_cast<CItem*>(back.GetNext(p));
    auto* rb = dynamic_cast<CItem*>(back.GetNext(p));
    CObject* ra2 = back.GetNext(p);
    CObject* rnull = back.GetNext(p);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->value, 7);
    EXPECT_EQ(rb->value, 9);
    EXPECT_EQ(ra2, ra);
    EXPECT_EQ(rnull, nullptr);
    // The loaded objects belong to the test. The list held ra twice, so it is deleted once through
    // ra and never through ra2.
    delete ra;
    delete rb;
}

TEST(CArchive, StringAndCountPrefixes)
{
    // A length below 255 takes one byte. 0xFF announces a 16-bit length, so 255 itself needs FF FF
    // 00, and 300 (0x012C) becomes FF 2C 01. A 16-bit FF FF in turn announces a 32-bit length, as
    // for 0x10000.
    struct Case {
        int length;
        std::vector<unsigned char> prefix;
    } cases[] = {
        { 0, { 0x00 } },
        { 254, { 0xFE } },
        { 255, { 0xFF, 0xFF, 0x00 } },
        { 300, { 0xFF, 0x2C, 0x01 } },
        { 0x10000, { 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00 } },
    };
    for (const Case& c : cases) {
        CMemFile f;
        CString s('x', c.length);
        {
            CArchive ar(&f, CArchive::store);
            ar << s;
        }
        std::vector<unsigned char> all = bytes(f);
        // The size must hold before the comparison below, which would otherwise read past the end
        // of a short result.
        ASSERT_EQ(all.size(), c.prefix.size() + (size_t)c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), all.begin())) << c.length;
        f.SeekToBegin();
        CString back;
        CArchive ar(&f, CArchive::load);
        ar >> back;
        EXPECT_EQ(back, s);
    }
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        ar.WriteCount(3);
        // Too large for 16 bits, so this takes the longer form of the count.
        ar.WriteCount(0x12345);
        // The casts choose the operator and with it the width written; the reads below must use
        // the same types in the same order.
        ar << (double)1.5 << (BYTE)7 << (WORD)0x1234 << (LONG)-2;
    }
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 0x12345u);
    double d;
    BYTE by;
    WORD w;
    LONG l;
    ar >> d >> by >> w >> l;
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(by, 7);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(l, -2);
}

TEST(CArchive, DamagedInputRaisesArchiveErrors)
{
    // Each input starts with a list count of one. The truncated object has one byte of its
    // four-byte value, and the index cases name class 5 (0x8005) and object 9 when nothing has
    // been read yet.
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        int cause;
    } cases[] = {
        { "truncated object",
            { 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'I', 't', 'e', 'm', 0x07 },
            CArchiveException::endOfFile },
        { "unknown class", { 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, 'C', 'N', 'o' },
            CArchiveException::badClass },
        { "wrong schema", { 0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'I', 't', 'e', 'm' },
            CArchiveException::badSchema },
        { "class index out of range", { 0x01, 0x00, 0x05, 0x80 }, CArchiveException::badIndex },
        { "object index out of range", { 0x01, 0x00, 0x09, 0x00 }, CArchiveException::badIndex },
    };
    for (const Case& c : cases) {
        CMemFile f;
        f.Write(c.data.data(), (UINT)c.data.size());
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        CObList list;
        // Stays -1 when nothing is thrown, which fails the comparison below.
        int cause = -1;
        try {
            list.Serialize(ar);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, c.cause) << c.what;
        // Frees whatever the failed load had already put into the list.
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // A string length beyond the end of the file is refused before anything is allocated.
    CMemFile f;
    // One string whose length escapes, FF and then FF FF, lead to the 32-bit length 0x7FFFFFFF,
    // with a single byte of text behind it.
    unsigned char huge[] = { 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a' };
    f.Write(huge, sizeof huge);
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    CStringArray strings;
    int cause = -1;
    try {
        strings.Serialize(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST(CArchive, WideStringsReadAsUtf8)
{
    // FF FE FF marks a wide string, and an ordinary length prefix follows, counted in UTF-16
    // units. The pair D83D DE00 therefore has length 2 but becomes one four-byte character,
    // U+1F600. A surrogate without its partner becomes U+FFFD.
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        const char* text;
    } cases[] = {
        { "ascii", { 0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0 }, "hi" },
        { "empty", { 0xFF, 0xFE, 0xFF, 0x00 }, "" },
        { "two and three bytes", { 0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0xAC, 0x20 }, "\xC3\xA9\xE2\x82\xAC" },
        { "surrogate pair", { 0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE }, "\xF0\x9F\x98\x80" },
        { "lone surrogate", { 0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xD8 }, "\xEF\xBF\xBD" },
        { "word length", { 0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 'x', 0 }, "x" },
    };
    for (const Case& c : cases) {
        CMemFile f;
        f.Write(c.data.data(), (UINT)c.data.size());
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        // The old text shows that loading replaces the content, above all in the empty case.
        CString s("old");
        ar >> s;
        EXPECT_STREQ((LPCTSTR)s, c.text) << c.what;
    }
    // A wide length beyond the file, or a second marker, is refused.
    struct Bad {
        // In the first input a length of 3 needs six bytes and only two follow; in the second a
        // whole marker stands where the length belongs.
        std::vector<unsigned char> data;
        int cause;
    } bad[] = {
        { { 0xFF, 0xFE, 0xFF, 0x03, 'a', 0 }, CArchiveException::endOfFile },
        { { 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF }, CArchiveException::badIndex },
    };
    for (const Bad& b : bad) {
        CMemFile f;
        f.Write(b.data.data(), (UINT)b.data.size());
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        CString s;
        int cause = -1;
        try {
            ar >> s;
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, b.cause);
    }
}

class COther : public CObject
{
    DECLARE_SERIAL(COther)
public:
    // Writes nothing, so only the class information of a COther reaches the archive.
    void Serialize(CArchive&) override { }
};
IMPLEMENT_SERIAL(COther, CObject, 1)

TEST(CObList, LoadOwnedRefusesNullsBackReferencesAndForeignClasses)
{
    // Writes a count and then the objects, as a list does, and returns the file rewound for
    // loading. The archive is closed before the seek because closing writes out what it still
    // buffers.
    auto stored = [](std::vector<CObject*> items) {
        auto f = std::make_unique<CMemFile>();
        CArchive ar(f.get(), CArchive::store);
        ar.WriteCount(items.size());
        for (CObject* o : items)
            ar << o;
        ar.Close();
        f->SeekToBegin();
        return f;
    };
    CItem a(1), b(2);
    COther other;
    struct Case {
        const char* what;
        // A list that owns its objects cannot take the same one twice, since it would be deleted
        // twice.
        std::vector<CObject*> items;
        bool ok;
    } cases[] = {
        { "new objects", { &a, &b }, true },
        { "null element", { &a, nullptr }, false },
        { "back-reference", { &a, &b, &a }, false },
        { "foreign serial class", { &a, &other }, false },
    };
    for (const Case& c : cases) {
        auto f = stored(c.items);
        CArchive ar(f.get(), CArchive::load);
        CObList list;
        // An element present beforehand shows that a load appends and that a failed one leaves the
        // list alone. It lives on the stack, so it must leave the list before the loop below
        // deletes the rest.
        CItem keep(99);
        list.AddTail(&keep);
        bool threw = false;
        try {
            list.LoadOwned(ar, RUNTIME_CLASS(CItem));
        } catch (CArchiveException* e) {
            threw = true;
            e->Delete();
        }
        EXPECT_EQ(!threw, c.ok) << c.what;
        // On failure the list is as it was (the objects read are gone, ASan checks no leak).
        ASSERT_EQ(list.GetCount(), c.ok ? 1 + (INT_PTR)c.items.size() : 1) << c.what;
        EXPECT_EQ(list.RemoveHead(), &keep);
        // The accepted items hold 1 and 2, so counting up checks their order as well.
        LONG expect = 1;
        while (!list.IsEmpty()) {
            auto* item = static_cast<CItem*>(list.RemoveHead());
            EXPECT_EQ(item->value, expect++);
            delete item;
        }
    }
}

TEST(CFile, OpenReadWriteAndErrors)
{
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char dir[] = "/tmp/mfcfileXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/a.bin";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("hello", 5);
    }
    CFile f;
    CFileException e;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(f.GetLength(), 5u);
    char buf[8] = {};
    // Asking for 8 bytes of a 5-byte file is a short read, not an error, and the zeroed buffer
    // still ends the text.
    EXPECT_EQ(f.Read(buf, 8), 5u);
    EXPECT_STREQ(buf, "hello");
    f.Close();
    CFile missing;
    EXPECT_FALSE(missing.Open((std::string(dir) + "/none").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    // 2 is ENOENT, the system's own error number.
    EXPECT_EQ(e.m_lOsError, 2);
    int cause = -1;
    try {
        // Remove reports failure by throwing, where Open returns FALSE and fills in the exception
        // it is given.
        CFile::Remove((std::string(dir) + "/none").c_str());
    } catch (CFileException* ex) {
        cause = ex->m_cause;
        ex->Delete();
    }
    EXPECT_EQ(cause, CFileException::fileNotFound);
    // A read-only file opens for reading only (also for root): access denied, kept as it was.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The last mode would empty the file if it got through; the length of 5 checked afterwards
    // shows that it did not.
    for (UINT mode :
        { UINT(CFile::modeWrite), UINT(CFile::modeReadWrite), UINT(CFile::modeCreate | CFile::modeWrite) }) {
        CFile protectedFile;
        EXPECT_FALSE(protectedFile.Open(path.c_str(), mode, &e)) << mode;
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(f.GetLength(), 5u);
    f.Close();
    // The file goes first, as rmdir removes only an empty folder.
    CFile::Remove(path.c_str());
    rmdir(dir);
}
