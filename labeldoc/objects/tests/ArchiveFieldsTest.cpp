// Stored texts: UTF-8 kept, other bytes read as Windows-1252, the wide form accepted.
#include "labeldoc/objects/ArchiveFields.h"

#include "platform/mfc/afxfile.h"

#include <gtest/gtest.h>

namespace
{
// Reads one stored text from raw bytes. A failure returns "" just as an empty text would, so only
// ok tells them apart.
std::string readText(const std::string& stored, bool* ok = nullptr)
{
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(stored.data())), UINT(stored.size()));
    CArchive ar(&file, CArchive::load);
    CString text;
    try {
        ReadText(ar, text);
    } catch (CException* e) {
        // MFC exceptions caught by pointer must be released through Delete.
        e->Delete();
        if (ok)
            *ok = false;
        return "";
    }
    if (ok)
        *ok = true;
    return std::string((LPCTSTR)text);
}
} // namespace

TEST(ArchiveFields, TextsAreUtf8OrWindows1252)
{
    // The first bytes are the length: a single byte, or FF and a little-endian 16-bit count, so FF
    // 2C 01 announces 300. FF FE FF marks the wide form, whose count is in UTF-16 units: 02 covers
    // the four bytes of a surrogate pair. Literals are split after the prefix because a hex escape
    // would swallow a following "a", and those holding a NUL need an explicit size.
    const struct {
        std::string stored;
        const char* text;
    } cases[] = {
        { std::string("\x05"
                      "abcde"),
            "abcde" },
        { std::string("\x03"
                      "\xE2\x82\xAC"),
            "\xE2\x82\xAC" }, // UTF-8 stays
        { std::string("\x01"
                      "\x80"),
            "\xE2\x82\xAC" }, // 1252 euro
        { std::string("\x02"
                      "\xC0\xAF"),
            "\xC3\x80\xC2\xAF" }, // overlong: not UTF-8
        { std::string("\x03"
                      "\xED\xA0\x80"),
            "\xC3\xAD\xC2\xA0\xE2\x82\xAC" }, // surrogate: not UTF-8
        { std::string("\x01"
                      "\x81"),
            "\xC2\x81" }, // unassigned in 1252: kept as its C1 code
        { std::string("\xFF\xFE\xFF\x02"
                      "A\0\xAC\x20",
              8),
            "A\xE2\x82\xAC" }, // wide form
        { std::string("\xFF\xFE\xFF\x02"
                      "\x3D\xD8\x00\xDE",
              8),
            "\xF0\x9F\x98\x80" }, // surrogate pair
        { std::string("\xFF\x2C\x01", 3) + std::string(300, 'x'), nullptr },
    };
    for (const auto& c : cases) {
        bool ok = false;
        const std::string text = readText(c.stored, &ok);
        EXPECT_TRUE(ok);
        // A null text marks the long case, which is checked by its length alone.
        if (c.text)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_EQ(text.size(), 300u);
    }
}

// Each prefix promises more than follows, the first 5 bytes where 3 remain; ReadText has to throw,
// not return a shortened text.
TEST(ArchiveFields, LengthsBeyondTheDataFailWithoutTakingTheirSize)
{
    for (const std::string& stored : { std::string("\x05"
                                                   "abc"),
             std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),
             std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9),
             std::string("\xFF\xFE\xFF\xFF\xFE\xFF\x01", 7) }) {
        // Starts as true so that the check passes only if readText reported the failure.
        bool ok = true;
        readText(stored, &ok);
        EXPECT_FALSE(ok) << stored.size();
    }
}
