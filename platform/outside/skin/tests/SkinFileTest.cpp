// Skin files: the three shipped skins read, their colours are legible, malformed files are
// refused with the line that is wrong.
#include "platform/outside/skin/SkinFile.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skin;

namespace
{

// Names relative to SKINS_DIR; a skin not listed here gets none of the legibility checks below.
const char* const kShipped[] = { "devior.smf", "x-plus.smf", "kromo.smf" };

// WCAG contrast ratio of two colours.
double contrast(COLORREF a, COLORREF b)
{
    // Relative luminance: each channel is scaled to 0..1, made linear and weighted. The weights
    // add up to 1, so black gives 0 and white gives 1.
    auto lum = [](COLORREF c) {
        auto ch = [](int v) {
            double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(GetRValue(c)) + 0.7152 * ch(GetGValue(c)) + 0.0722 * ch(GetBValue(c));
    };
    double x = lum(a), y = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter, and 0.05
    // keeps the divisor above zero for black. White on black gives 1.05 / 0.05 = 21, equal colours
    // give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(SkinFile, ShippedSkinsHaveALegibleDialogSection)
{
    for (const char* name : kShipped) {
        SCOPED_TRACE(name);
        SkinFile f;
        std::string error;
        ASSERT_TRUE(readSkinFile(std::string(SKINS_DIR) + "/" + name, &f, &error)) << error;
        // Asked for in lower case on purpose: the lookup must ignore case. The assertion after it
        // ends the test before a null section is used.
        const SkinSection* d = f.section("dialog");
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(f.title.empty());
        // 7 is WCAG's enhanced level (AAA) for normal text, asked of what is read all the time;
        // the selection below needs only 4.5, the AA level.
        EXPECT_GE(contrast(d->colors.text, d->colors.face), 7.0);
        EXPECT_GE(contrast(d->colors.controlText, d->colors.controlFace), 7.0);
        EXPECT_GE(contrast(d->colors.highlightText, d->colors.highlight), 4.5);
        // The colour names are replaced in the style sheet.
        EXPECT_EQ(d->styleSheet.find('@'), std::string::npos);
        // The kit marks skinned widgets with this property value and left-out ones with "0", so
        // rules need the selector to tell them apart. The same sheet is also handed to popup
        // menus, hence the QMenu check.
        EXPECT_NE(d->styleSheet.find("cdsuiteSkin=\"1\""), std::string::npos);
        EXPECT_NE(d->styleSheet.find("QMenu"), std::string::npos);
    }
}

TEST(SkinFile, ColoursAndStyleSheetAreRead)
{
    // Mixes CRLF and LF line ends, keys in other cases, "=" with and without spaces, and an extra
    // key in [Skin], all of which must be accepted.
    const char* text = "; a comment\r\n"
                       "[Skin]\r\n"
                       "Name = Test\r\n"
                       "Author = someone\r\n"
                       "[dialog]\r\n"
                       "FACE=#102030\r\n"
                       "Text = #ffffff\n"
                       "ControlFace = #000001\n"
                       "ControlText = #A0B0C0\n"
                       "Highlight = #FF0000\n"
                       "HighlightText = #00ff00\n"
                       "StyleSheet = <<END\n"
                       "QMenu { background: @ControlFace; color: @highlighttext; }\n"
                       "  [not a section]\n"
                       "END\n";
    SkinFile f;
    std::string error;
    ASSERT_TRUE(parseSkinFile(text, &f, &error)) << error;
    EXPECT_EQ(f.title, "Test");
    const SkinSection* d = f.section("Dialog");
    ASSERT_NE(d, nullptr);
    // A COLORREF holds red in its low byte, so #102030 becomes 0x302010; a parser that kept the
    // order of the digits would fail here.
    EXPECT_EQ(d->colors.face, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(d->colors.controlText, RGB(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(d->colors.highlightText, RGB(0, 0xFF, 0));
    // The whole name must be matched, without regard to case: taking @highlighttext for @Highlight
    // would leave "#FF0000text". Colours keep the file's own spelling, and the bracketed line
    // stays sheet text instead of opening a section.
    EXPECT_EQ(d->styleSheet, "QMenu { background: #000001; color: #00ff00; }\n  [not a section]\n");
    EXPECT_EQ(f.section("Frame"), nullptr);
}

TEST(SkinFile, MalformedFilesAreRefusedWithTheirLine)
{
    const std::string colours = "Face=#000000\nText=#FFFFFF\nControlFace=#FFFFFF\nControlText=#000000\n"
                                "Highlight=#0000FF\nHighlightText=#FFFFFF\n";
    // The message is a fragment looked for anywhere in the error. Cases without a line number
    // expect only the wording.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        { "", "no skin section" },
        { "Face=#000000\n", "line 1: a key outside any section" },
        { "[Dialog\n", "line 1: a section name in brackets" },
        { "[Dialog]\nFace=#00000\n", "line 2: a colour #RRGGBB expected" },
        { "[Dialog]\nFace=red\n", "line 2: a colour" },
        { "[Dialog]\nFace #000000\n", "line 2: \"key = value\" expected" },
        { "[Dialog]\nBorder=#000000\n", "line 2: unknown key \"Border\"" },
        { "[Dialog]\nFace=#000000\n", "section [Dialog] lacks a colour" },
        { "[Dialog]\n" + colours + "[dialog]\n" + colours, "line 8: section [dialog] given twice" },
        { "[Dialog]\n" + colours + "StyleSheet = <<END\nQMenu {}\n",
            "line 8: the style sheet has no closing END" },
        { "[Dialog]\n" + colours + "StyleSheet = QMenu {}\n", "line 8: StyleSheet = <<WORD expected" },
        { "[Dialog]\n" + colours + "StyleSheet = <<X\nQMenu { color: @Border; }\nX\n",
            "unknown colour @Border" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SkinFile f;
        std::string error;
        EXPECT_FALSE(parseSkinFile(c.text, &f, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A length past what the kit draws refuses the skin, naming the line, the property and the
// value (before, huge ones were cut to 512 px, which still left the buttons blank); lengths
// within it, and numbers that are no lengths, are taken as written.
TEST(SkinFile, LengthsPastWhatTheKitDrawsRefuseTheSkin)
{
    const std::string head
        = "[Dialog]\nFace=#000000\nText=#FFFFFF\nControlFace=#FFFFFF\nControlText=#000000\n"
          "Highlight=#0000FF\nHighlightText=#FFFFFF\nStyleSheet = <<END\n";
    const struct {
        const char* sheet;
        const char* refusal; // null: taken as written
    } cases[] = {
        { "QPushButton { border-radius: 4000000px; }",
            "line 9: border-radius 4000000px is more than a skin may give (32px)" },
        { "QLabel { color: #FFFFFF; }\nQLabel { font-size: 10000000px; padding: 2px; }",
            "line 10: font-size 10000000px is more than a skin may give (32px)" },
        { "QLabel { font: bold 900000pt \"Sans 99999\"; }",
            "line 9: font 900000pt is more than a skin may give (24pt)" },
        { "QLabel { margin: 3px\n -700000px; }",
            "line 10: margin -700000px is more than a skin may give (32px)" },
        { "QPushButton { min-width: 5000000; }",
            "line 9: min-width 5000000 is more than a skin may give (32)" },
        { "QPushButton { border: 99999 solid @Face; }", "line 9: border 99999 is more than" },
        { "QLabel { padding: 20em; }", "line 9: padding 20em is more than a skin may give (2em)" },
        { "QPushButton { qproperty-iconSize: 64000px 64000px; }", "line 9: qproperty-iconsize 64000px" },
        { "/* a\nb */ QLabel { padding: 33px; }", "line 10: padding 33px" },
        // Within the bounds; selectors, colours, weights, gradients, pictures, comments and a
        // widget's own numbers are no lengths.
        { "QPushButton { border-radius: 32px; padding: 2px 10px; min-width: 32; font-size: 24pt; spacing: "
          ".5ex; "
          "margin: -32px; }",
            nullptr },
        { "QLabel#l900000 { font: 75 12pt; color: #999999; background: url(bg123456.png); "
          "qproperty-maximum: 1000000; background: qlineargradient(x1:0, y1:0, stop:0.5 #123456); }",
            nullptr },
        { "/* padding: 900000px */ QLabel { padding: 2px 10px; content: \"900000px\"; }", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        SkinFile f;
        std::string error;
        // END must stand on a line of its own, hence the line break before it; that break belongs
        // to the sheet and shows up in the comparison below.
        const bool read = parseSkinFile(head + c.sheet + "\nEND\n", &f, &error);
        if (!c.refusal) {
            // Asserted because a refused skin may have no section to look at; a failure here also
            // skips the remaining cases.
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(f.section("Dialog")->styleSheet, std::string(c.sheet) + "\n");
        } else {
            EXPECT_FALSE(read);
            // Searching backwards from position 0 matches only at the very start, so the line
            // number must lead the message. Some refusals are cut short and leave the rest
            // unchecked.
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
        }
    }
}

TEST(SkinFile, OnlySmallRegularFilesAreRead)
{
    SkinFile f;
    std::string error;
    // Only the path is looked for in the message, since the rest of it is not fixed here.
    EXPECT_FALSE(readSkinFile("/nonexistent/skin.smf", &f, &error));
    EXPECT_NE(error.find("/nonexistent/skin.smf"), std::string::npos);
    // This device opens and never reaches an end, so reading until end of file would not return.
    EXPECT_FALSE(readSkinFile("/dev/zero", &f, &error));
    // A directory exists but is not a regular file, so it must be refused as well.
    EXPECT_FALSE(readSkinFile(SKINS_DIR, &f, &error));
}

} // namespace
