// In-memory dialog templates as the builder lays them out, word for word.
#include "platform/win/TemplateDialog.h"

#include <gtest/gtest.h>

namespace
{

using Words = std::vector<uint16_t>;

void dword(Words& w, uint32_t v)
{
    w.push_back(uint16_t(v & 0xFFFF));
    w.push_back(uint16_t(v >> 16));
}

void text(Words& w, const std::u16string& s)
{
    w.insert(w.end(), s.begin(), s.end());
    w.push_back(0);
}

} // namespace

TEST(DialogTemplateBuilder, LaysOutTheDialogAndItsItems)
{
    // Without a font: the style as given; items are visible children on DWORD boundaries.
    platform::DialogTemplateBuilder plain("Ask", 0x80C80080, 3, 4, 100, 50);
    plain.Add(0x82, "A:", 0xFFFF, 0x0002, 7, 8, 20, 9);
    plain.Add(0x80, "OK", 1, 0x0001, 60, 30, 30, 14);
    Words want;
    dword(want, 0x80C80080);
    dword(want, 0);
    want.insert(want.end(), { 2, 3, 4, 100, 50, 0, 0 });
    text(want, u"Ask");
    want.push_back(0); // 15 words so far: padding to the first item's DWORD
    dword(want, 0x50000002);
    dword(want, 0);
    want.insert(want.end(), { 7, 8, 20, 9, 0xFFFF, 0xFFFF, 0x82 });
    text(want, u"A:");
    want.push_back(0); // creation data
    want.push_back(0); // padding to the next DWORD
    dword(want, 0x50000001);
    dword(want, 0);
    want.insert(want.end(), { 60, 30, 30, 14, 1, 0xFFFF, 0x80 });
    text(want, u"OK");
    want.push_back(0);
    EXPECT_EQ(plain.words(), want);

    // With a font: DS_SETFONT, the point size and the face follow the caption.
    platform::DialogTemplateBuilder fonted("Q", 0x80000000, 0, 0, 10, 10, "MS Shell Dlg", 9);
    Words head;
    dword(head, 0x80000040);
    dword(head, 0);
    head.insert(head.end(), { 0, 0, 0, 10, 10, 0, 0 });
    text(head, u"Q");
    head.push_back(9);
    text(head, u"MS Shell Dlg");
    EXPECT_EQ(fonted.words(), head);
}

TEST(DialogTemplateBuilder, TextsAreUtf16WithLatin1ForStrayBytes)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        { "caf\xc3\xa9", u"caf\u00e9" }, { "\xe2\x82\xac 5", u"\u20ac 5" },
        { "\xf0\x9f\x98\x80", u"\U0001F600" }, // a surrogate pair
        { "a\xffz", u"a\u00ffz" }, // no sequence starts with 0xFF
        { "\xc3", u"\u00c3" }, // a sequence cut off at the end
        { "\xc3(", u"\u00c3(" }, // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        platform::DialogTemplateBuilder b(c.utf8, 0, 0, 0, 0, 0);
        Words want;
        dword(want, 0);
        dword(want, 0);
        want.insert(want.end(), { 0, 0, 0, 0, 0, 0, 0 });
        text(want, c.utf16);
        EXPECT_EQ(b.words(), want) << c.utf8;
    }
}
