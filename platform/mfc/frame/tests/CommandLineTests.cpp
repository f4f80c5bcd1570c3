// The command-line parser over a table of argument lists, and the shell command it leads to.
#include "platform/mfc/afx.h"
#include "platform/win/MessageBox.h"
#include "resource.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Runs the parser over `args` as the program's arguments (after the program name).
void parse(CCommandLineInfo& info, std::vector<std::string> args)
{
    // The parser skips the first entry as the program name, so a name has to stand there.
    args.insert(args.begin(), "zelvane");
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not grow or change after this
    // loop.
    for (std::string& a : args)
        argv.push_back(a.data());
    // As in a C main, the list ends with a null that the count leaves out: two arguments give a
    // count of 3 and four pointers.
    argv.push_back(nullptr);
    // The parser reads these globals, so they are saved and put back; otherwise they would point
    // into vectors that die with this function.
    const int oldArgc = __argc;
    char** oldArgv = __argv;
    __argc = (int)args.size();
    __argv = argv.data();
    CWinApp app;
    app.ParseCommandLine(info);
    __argc = oldArgc;
    __argv = oldArgv;
}

TEST(CommandLine, ArgumentTable)
{
    using C = CCommandLineInfo;
    // One argument list with what the parser must make of it; an empty file or printer means that
    // the field stays empty.
    struct Case {
        std::vector<std::string> args;
        int command;
        const char* file;
        bool splash;
        const char* printer;
    };
    // The rows show that a flag may start with a slash or a dash and that its case does not
    // matter. The print-to flag is followed by file, printer, driver and port, in that order.
    const Case cases[] = {
        { {}, C::FileNew, "", true, "" },
        { { "label.zvd" }, C::FileOpen, "label.zvd", true, "" },
        // A Linux path is a file, not a flag.
        { { "/home/me/label.zvd" }, C::FileOpen, "/home/me/label.zvd", true, "" },
        { { "/p", "a.zvd" }, C::FilePrint, "a.zvd", true, "" },
        { { "-P", "a.zvd" }, C::FilePrint, "a.zvd", true, "" },
        { { "/pt", "a.zvd", "Laser", "drv", "port" }, C::FilePrintTo, "a.zvd", true, "Laser" },
        { { "-Embedding" }, C::FileNew, "", false, "" },
        { { "/automation", "a.zvd" }, C::FileOpen, "a.zvd", false, "" },
        { { "-dde" }, C::FileDDE, "", true, "" },
        { { "/Unregserver" }, C::AppUnregister, "", true, "" },
        { { "-Register" }, C::AppRegister, "", true, "" },
        // Unknown flags are ignored; only the first file counts; a lone dash is a name.
        { { "-zoom", "a.zvd", "b.zvd" }, C::FileOpen, "a.zvd", true, "" },
        { { "-" }, C::FileOpen, "-", true, "" },
        { { "" }, C::FileNew, "", true, "" },
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, for example [/p][a.zvd].
        std::string line;
        for (const std::string& a : c.args)
            line += "[" + a + "]";
        CCommandLineInfo info;
        parse(info, c.args);
        EXPECT_EQ((int)info.m_nShellCommand, c.command) << line;
        EXPECT_EQ(info.m_strFileName, CString(c.file)) << line;
        // BOOL is an integer type, so it is reduced to true or false before the comparison.
        EXPECT_EQ(info.m_bShowSplash != FALSE, c.splash) << line;
        EXPECT_EQ(info.m_strPrinterName, CString(c.printer)) << line;
    }
    // The table has no columns for the driver and the port, so these two are checked separately.
    CCommandLineInfo to;
    parse(to, { "-pt", "a.zvd", "Laser", "drv", "port" });
    EXPECT_EQ(to.m_strDriverName, CString("drv"));
    EXPECT_EQ(to.m_strPortName, CString("port"));
}

class ShellDoc : public CDocument
{
    DECLARE_DYNCREATE(ShellDoc)
public:
    CString text;
    void Serialize(CArchive& ar) override
    {
        // The string is the whole stored form, which lets the test below write a valid file by
        // hand.
        if (ar.IsStoring())
            ar << text;
        else
            ar >> text;
    }
};
// The template creates its document through the runtime class, which needs this macro and a
// default constructor.
IMPLEMENT_DYNCREATE(ShellDoc, CDocument)

class ShellView : public CView
{
    DECLARE_DYNCREATE(ShellView)
public:
    void OnDraw(CDC*) override { }
};
IMPLEMENT_DYNCREATE(ShellView, CView)

TEST(CommandLine, ShellCommandMakesOrOpensTheDocument)
{
    testing_support::TempDir dir;
    const std::string good = (dir.path() / "good.frm").string();
    {
        // A stored document: a one-byte length and the text.
        std::ofstream out(good, std::ios::binary);
        // The byte 5 is the length of "hello". The enclosing block closes the stream, so the file
        // is complete before the application opens it.
        out << '\x05' << "hello";
    }
    // The first one keeps its default command, which is expected to make a new, empty document.
    CCommandLineInfo fresh, open, missing, nothing, unregister;
    open.m_nShellCommand = CCommandLineInfo::FileOpen;
    open.m_strFileName = good.c_str();
    missing.m_nShellCommand = CCommandLineInfo::FileOpen;
    missing.m_strFileName = (dir.path() / "missing.frm").string().c_str();
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    unregister.m_nShellCommand = CCommandLineInfo::AppUnregister;
    // The result is what ProcessShellCommand returns, and window says whether the program should
    // go on with a frame. FileNothing succeeds without one; unregistering returns FALSE, which
    // tells the program to end.
    const struct {
        CCommandLineInfo* info;
        BOOL result;
        bool window;
        const char* text;
    } cases[] = {
        { &fresh, TRUE, true, "" },
        { &open, TRUE, true, "hello" },
        { &missing, FALSE, false, nullptr },
        { &nothing, TRUE, false, nullptr },
        { &unregister, FALSE, false, nullptr },
    };
    for (const auto& c : cases) {
        // Supplies the OK for a message box, so that a failing open does not wait for a user.
        platform::ScriptedMessageBoxes boxes({ IDOK });
        CWinApp app;
        app.m_pszAppName = "ShellTest";
        // The application takes over the template with AddDocTemplate, so the test does not delete
        // it.
        auto* tmpl = new CSingleDocTemplate(
            IDR_FRAME, RUNTIME_CLASS(ShellDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(ShellView));
        app.AddDocTemplate(tmpl);
        EXPECT_EQ(app.ProcessShellCommand(*c.info), c.result) << (int)c.info->m_nShellCommand;
        // The result is part of the condition, so a failed command counts as having no window even
        // if both pointers are set.
        EXPECT_EQ(app.m_pMainWnd != nullptr && tmpl->m_pOnlyDoc != nullptr && c.result, c.window);
        if (c.text && tmpl->m_pOnlyDoc) {
            EXPECT_EQ(static_cast<ShellDoc*>(tmpl->m_pOnlyDoc)->text, CString(c.text));
        }
        // The frame deletes itself with its window, so it must not be used after this; the events
        // are then run while the application still exists.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
    }
}

} // namespace
