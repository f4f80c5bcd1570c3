// The resource compiler on scripts that are wrong in ways a number or an include can be.
#include "tools/rescomp/Rescomp.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

using testing_support::TempDir;

// The error text of compiling `script` as x.rc, empty when it compiled.
std::string errorOf(const TempDir& dir, const std::string& script)
{
    // Only std::runtime_error counts as a refusal; another exception type leaves this helper and
    // fails the test.
    try {
        rescomp::compile(dir.write("x.rc", script), {});
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The refused numbers fail at different widths: 0x1FFFFFFFF needs 33 bits, 12345678901234567890 is
// above the signed 64-bit maximum, and the one in the #if does not fit 64 bits at all. In the
// accepted arithmetic, 4294967295 squared is about 1.8e19, already past the signed maximum of
// about 9.2e18, so plain int64_t multiplication would overflow there.
TEST(Rescomp, NumbersOutOfRangeAreRefusedWithTheirLine)
{
    TempDir dir;
    struct Case {
        const char* script;
        std::string error;
    } cases[] = {
        { "STRINGTABLE\nBEGIN\n  12345678901234567890 \"x\"\nEND\n",
            "x.rc:3: number out of range: 12345678901234567890" },
        { "STRINGTABLE\nBEGIN\n  0x1FFFFFFFF \"x\"\nEND\n", "x.rc:3: number out of range: 0x1FFFFFFFF" },
        { "#if 99999999999999999999 > 1\n#endif\n", "x.rc:1: number out of range: 99999999999999999999" },
        // The largest 32-bit number, and arithmetic that wraps around instead of overflowing.
        { "STRINGTABLE\nBEGIN\n  4294967295 \"x\"\nEND\n", "" },
        { "#define BIG 4294967295 * 4294967295 * 4294967295\n#if BIG / -1 - BIG % -1\n#endif\n"
          "1 DIALOG 0, 0, 4294967295 * 4294967295 * 65535, -(0 - 2147483647 - 1) / -1\nBEGIN\nEND\n",
            "" },
    };
    // An error begins with the script's path, so the folder is put in front of the whole expected
    // text. An empty expectation means that the script must compile.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(dir, c.script), c.error.empty() ? "" : dir.file(c.error)) << c.script;
}

// Covers a file including itself, a macro naming itself, two macros naming each other, and a macro
// used as a string id, which is expanded while parsing a statement instead of in an #if.
TEST(Rescomp, ScriptsThatNameThemselvesAreRefused)
{
    TempDir dir;
    EXPECT_EQ(errorOf(dir, "#include \"x.rc\"\n"), dir.file("x.rc") + ": #include nested too deeply");
    for (const char* script :
        { "#define A A 1\n#if A > 0\n#endif\n", "#define A B\n#define B A\n#if A\n#endif\n",
            "#define A (A + 1)\nSTRINGTABLE\nBEGIN\n  A \"x\"\nEND\n" }) {
        const std::string error = errorOf(dir, script);
        // Only this part of the message is common to the three scripts, so the rest is left
        // unchecked and printed on failure.
        EXPECT_NE(error.find("macro recursion in "), std::string::npos) << script << error;
    }
}

TEST(Rescomp, HostedControlStateInDlgInitIsSkipped)
{
    // As resource editors write it: a hosted control by class id with its saved state (message
    // 0x376, 18 words), then a combo box's two strings.
    TempDir dir;
    // The third value of each record is its length in bytes: 36 for the 18 words, then 3 and 4 for
    // the strings. The skipped state must be consumed by exactly that length, or the next record
    // would be read from the middle of the data.
    const std::string script = "#define IDC_WRITER 1001\n#define IDC_SPEED 1002\n"
                               "100 DIALOGEX 0, 0, 200, 100\nBEGIN\n"
                               "    CONTROL \"\",IDC_WRITER,\"{6D4A2C1E-5B3F-4E8A-9C71-2F0B8D3E5A94}\","
                               "NOT WS_VISIBLE | WS_TABSTOP,10,10,21,23\n"
                               "    COMBOBOX IDC_SPEED,40,10,60,80,CBS_DROPDOWNLIST\nEND\n\n"
                               "100 DLGINIT\nBEGIN\n"
                               "    IDC_WRITER, 0x376, 36, 0\n"
                               "0x0000, 0x0000, 0x0300, 0x0000, 0x02d2, 0x0000, 0x02f9, 0x0000, 0x4c43,\n"
                               "0x4147, 0x4c4c, 0x0000, 0x0001, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,\n"
                               "    IDC_SPEED, 0x403, 3, 0\n0x7832, \"\\000\"\n"
                               "    IDC_SPEED, 0x403, 4, 0\n0x3231, 0x0078,\n"
                               "    0\nEND\n";
    const std::string source = rescomp::compile(dir.write("x.rc", script), {}).source;
    // Words hold their low byte first: 0x7832 is '2' then 'x', and 0x3231, 0x0078 gives "12x" with
    // its terminator. Message 0x403, the 16-bit CB_ADDSTRING, comes out as 323 (0x143), its 32-bit
    // number.
    EXPECT_NE(source.find("{100u, 1002, 323u, \"2x\"},\n    {100u, 1002, 323u, \"12x\"},"), std::string::npos)
        << source;
    // The hosted control gets no initialisation row, yet its class id must still reach the
    // generated source.
    EXPECT_EQ(source.find("{100u, 1001,"), std::string::npos) << source;
    EXPECT_NE(source.find("\"{6D4A2C1E-5B3F-4E8A-9C71-2F0B8D3E5A94}\""), std::string::npos);
}

// The type bits are a number, not independent flags: the default CBS_SIMPLE (1) merged with
// CBS_DROPDOWN (2) would give 3, which is CBS_DROPDOWNLIST. A named type must therefore replace
// the default, and WS_VSCROLL alone must leave it at 1.
TEST(Rescomp, AComboBoxTakesTheTypeItsStyleNames)
{
    TempDir dir;
    const std::string script = "100 DIALOG 0, 0, 200, 100\nBEGIN\n"
                               "    COMBOBOX 1001,0,0,60,80,CBS_DROPDOWN | WS_VSCROLL\n"
                               "    COMBOBOX 1002,0,0,60,80,CBS_DROPDOWNLIST\n"
                               "    COMBOBOX 1003,0,0,60,80,WS_VSCROLL\n"
                               "    COMBOBOX 1004,0,0,60,80\nEND\n";
    const std::string source = rescomp::compile(dir.write("x.rc", script), {}).source;
    // Child, visible, tab stop (and the scroll bar where given), then the type.
    for (const char* control :
        { "1001, 0x50210002u", "1002, 0x50010003u", "1003, 0x50210001u", "1004, 0x50010001u" })
        EXPECT_NE(source.find(control), std::string::npos) << control << "\n" << source;
}

} // namespace
