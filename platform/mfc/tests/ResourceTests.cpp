// The resource compiler's tables, read through the loaders, and its errors.
#include "platform/mfc/ResourceTables.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/tests/resource.h"
#include "testing/TempDir.h"

#include <QCursor>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

// Finds the template by number (the name half of the key is null) and compares it with literals.
// The sizes are the script's own numbers in dialog units, so nothing here depends on a font or a
// screen.
TEST(ResourceCompiler, DialogTemplatesKeepUnitsStylesAndDefaults)
{
    const mfc_res::Dialog* d = mfc_res::findDialog({ IDD_TEST, nullptr });
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->cx, 280);
    EXPECT_EQ(d->cy, 180);
    EXPECT_STREQ(d->caption, "Test dialog");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_STREQ(d->fontFace, "MS Sans Serif");
    // The whole style word is compared, so a bit the compiler adds by mistake fails just as a lost
    // one does.
    EXPECT_EQ(d->style, (DWORD)(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    // Searches by id, so the order of the controls in the script is free to change. A missing id
    // gives null; the loop below asserts each id it uses, and the two direct uses at the end rely
    // on that for IDC_NAME and IDC_RADIO1.
    auto control = [&](int id) -> const mfc_res::DialogControl* {
        for (int i = 0; i < d->controlCount; ++i)
            if (d->controls[i].id == id)
                return &d->controls[i];
        return nullptr;
    };
    struct Case {
        int id;
        const char* cls;
        DWORD style;
        int x, y, cx, cy;
    } cases[] = {
        // EDITTEXT adds a border and a tab stop to what the script says.
        { IDC_NAME, "Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 120, 14 },
        { IDOK, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 167, 159, 50, 14 },
        { IDC_RADIO1, "Button", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 57,
            80, 10 },
        { IDC_LIST, "SysListView32",
            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
            115, 64, 158, 60 },
        { IDC_LINK, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP | SS_NOTIFY, 7, 145, 120, 8 },
    };
    for (const Case& c : cases) {
        const mfc_res::DialogControl* ctl = control(c.id);
        ASSERT_NE(ctl, nullptr) << c.id;
        EXPECT_STREQ(ctl->className, c.cls) << c.id;
        EXPECT_EQ(ctl->style, c.style) << c.id;
        EXPECT_EQ(ctl->x, c.x);
        EXPECT_EQ(ctl->y, c.y);
        EXPECT_EQ(ctl->cx, c.cx);
        EXPECT_EQ(ctl->cy, c.cy);
    }
    // A control without text holds an empty string and not null, which EXPECT_STREQ would tell
    // apart. The ampersand of a mnemonic stays in the table as written.
    EXPECT_STREQ(control(IDC_NAME)->text, "");
    EXPECT_STREQ(control(IDC_RADIO1)->text, "&VCD");
}

TEST(ResourceCompiler, MenusAcceleratorsAndVersion)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_POPUP));
    // The loaded menu is only the outer level; the commands sit one level down, in its first
    // submenu.
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 5u);
    EXPECT_EQ(popup->GetMenuItemID(0), (UINT)ID_CMD_FIRST);
    // Separators count as items, so the five include the one at position 2. It is looked up by
    // position, while the greyed command is looked up by its id.
    EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(popup->GetMenuState(ID_CMD_GREYED, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    CString text;
    popup->GetMenuString(ID_CMD_THIRD, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Burn from image file");

    HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCEL));
    ASSERT_NE(accel, nullptr);
    // There is room for four entries, so a copy of two shows that the table ends there and was not
    // cut off by the buffer.
    ACCEL entries[4];
    ASSERT_EQ(CopyAcceleratorTable(accel, entries, 4), 2);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FNOINVERT);
    EXPECT_EQ(entries[0].key, VK_F5);
    // A caret key is stored as its control character: 'B' is 66, and 66 - 64 = 2.
    EXPECT_EQ(entries[1].key, 2); // ^B
    EXPECT_EQ(entries[1].cmd, ID_CMD_THIRD);
    DestroyAcceleratorTable(accel);

    const mfc_res::VersionInfo* v = mfc_res::findVersion({ 1, nullptr });
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->fileVersion[3], 4);
    ASSERT_EQ(v->stringCount, 2);
    EXPECT_STREQ(v->strings[0].key, "FileVersion");
    EXPECT_STREQ(v->strings[0].value, "1.2.3.4");
    ASSERT_EQ(v->translationCount, 2);
    EXPECT_EQ(v->translations[0], 0x409);
}

namespace
{
// Runs rescomp on a script; returns its exit status and error text.
int runRescomp(const std::string& script, std::string& errors)
{
    // The script, the generated source and the error text all go into one temporary folder, so
    // runs share no files.
    testing_support::TempDir dir;
    std::string rc = dir.write("x.rc", script);
    std::string cmd = std::string(SUITE_BINARY_DIR) + "/tools/rescomp/rescomp " + rc + " -o "
        + dir.file("x.cpp") + " 2>" + dir.file("err.txt");
    // The command goes through the shell because the error text is caught with a 2> redirection.
    int status = std::system(cmd.c_str());
    errors = testing_support::TempDir::read(dir.file("err.txt"));
    // std::system gives a wait status, not the exit code, so the code has to be unpacked. A
    // compiler that was ended by a signal gives -1, which matches neither the 0 nor the 1 the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(ResourceCompiler, BadScriptsFailWithTheLine)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        { "1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"x\", 1, 0, 0\nEND\n", "x.rc:4: expected ','" },
        { "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", UNKNOWN_ID, 0, 0, 1, 1\nEND\n",
            "unknown name UNKNOWN_ID" },
        { "STRINGTABLE\nBEGIN\n 1 \"unterminated\nEND\n", "unterminated string" },
        { "#include \"missing.h\"\n", "cannot find include file missing.h" },
        { "1 ICON \"nothere.ico\"\n", "cannot open resource file nothere.ico" },
        { "#if 1\n", "unterminated #if" },
    };
    for (const Case& c : cases) {
        std::string errors;
        // Exactly 1 is wanted: a crash (-1) or a shell that cannot find the compiler (127) must
        // not pass for a reported script error.
        EXPECT_EQ(runRescomp(c.script, errors), 1) << c.script;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    std::string errors;
    // The counterpart that must succeed: A is 5, so 5 > 4 keeps the string table, and the #error
    // in the branch not taken must stay silent.
    EXPECT_EQ(runRescomp("#define A 5\n#if A > 4\nSTRINGTABLE BEGIN A \"ok\" END\n#else\n#error no\n#endif\n",
                  errors),
        0)
        << errors;
}

TEST(ResourceCompiler, FileResourcesKeepTheirBytes)
{
    // The icon is asked for both as a group and as a single icon, and both must answer with the
    // whole .ico file.
    struct Case {
        LPCSTR type;
        UINT id;
        const char* file;
    } cases[] = {
        { RT_BITMAP, IDB_TINY, "tiny.bmp" }, // named with a backslash in the script
        { RT_GROUP_ICON, IDI_TINY, "tiny.ico" },
        { RT_ICON, IDI_TINY, "tiny.ico" },
        { RT_GROUP_CURSOR, IDC_TINY, "tiny.cur" },
    };
    for (const Case& c : cases) {
        HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(c.id), c.type);
        ASSERT_NE(r, nullptr) << c.file;
        // The expected bytes are read from the fixture at run time, so a changed fixture needs no
        // change here, apart from the cursor's hot spot below.
        std::string want = testing_support::TempDir::read(
            testing_support::sourcePath(std::string("platform/mfc/tests/fixtures/") + c.file));
        // This has to stop the test on a mismatch: the comparison below reads want.size() bytes
        // from the resource and would run past the end of a shorter one.
        ASSERT_EQ(SizeofResource(nullptr, r), want.size()) << c.file;
        const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, r)));
        EXPECT_EQ(std::string(data, want.size()), want) << c.file;
    }
    // Number and type together make the key: the bitmap's number finds nothing among the icons.
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDB_TINY), RT_ICON), nullptr);
    // A resource cursor keeps the hot spot of its file.
    HCURSOR cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_TINY));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(mfc_internal::qtCursor(cursor).hotSpot(), QPoint(1, 0));
    EXPECT_TRUE(DestroyCursor(cursor));
    // A null instance asks for one of the system's cursors; with the program's instance, a number
    // that no cursor has gives null.
    EXPECT_NE(LoadCursor(nullptr, IDC_HAND), nullptr);
    EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(4321)), nullptr);
}
