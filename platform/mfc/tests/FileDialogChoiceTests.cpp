// What the file dialogs hand back: every chosen name with the class's own buffer, a
// buffer-too-small answer a caller can tell from Cancel, the folder a dialog opens in, and a
// typed name taken as typed, any name a file can have, typed or chosen in the list.
#include "testing/gui/FileDialogs.h"
#include "testing/gui/GuiSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// `count` names of 60 characters in `folder`.
std::vector<std::string> manyNames(const std::string& folder, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%03d-%s.mp3", i, std::string(52, 'a' + i % 26).c_str());
        paths.push_back(folder + "/" + name);
        std::ofstream(paths.back()) << "x";
    }
    return paths;
}

std::vector<std::string> chosenPaths(const CFileDialog& dlg)
{
    std::vector<std::string> out;
    for (POSITION p = dlg.GetStartPosition(); p;)
        out.push_back(dlg.GetNextPathName(p).str());
    return out;
}

using gui_test::onNextFileDialog;

// Types `text` into the dialog's name field and presses Open (or Save).
void typeAndAccept(QFileDialog* dlg, const QString& text)
{
    gui_test::typeFileName(dlg, text);
    EXPECT_TRUE(gui_test::pressFileDialogButton(dlg)) << text.toStdString();
}

const char kMp3Filter[] = "mp3 files (*.mp3)|*.mp3|wav files (*.wav)|*.wav||";

} // namespace

TEST(FileDialogChoice, TheClassBufferTakesEveryNameAndACallersBufferSaysItIsTooSmall)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Through the real dialog: 30 names are more than the buffer the class started with.
    const std::vector<std::string> some = manyNames(folder, 30);
    mfc_testing::endFileDialogScript();
    CFileDialog real(TRUE, "*.mp3", nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, kMp3Filter);
    onNextFileDialog([&](QFileDialog* dlg) {
        dlg->setDirectory(dir.path());
        QString names;
        for (const std::string& p : some)
            names += "\"" + QString::fromStdString(p.substr(p.rfind('/') + 1)) + "\" ";
        typeAndAccept(dlg, names);
    });
    ASSERT_EQ(real.DoModal(), IDOK);
    std::vector<std::string> got = chosenPaths(real);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, some);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // 500 of them as the dialog hands them on.
    const std::vector<std::string> paths = manyNames(folder, 500);
    mfc_testing::scriptFileDialogs({ paths });
    CFileDialog open(TRUE, "*.mp3", nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, kMp3Filter);
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(chosenPaths(open), paths);

    // A caller's own buffer that cannot hold them: not a Cancel, and the size it needs.
    mfc_testing::scriptFileDialogs({ paths, {} });
    CFileDialog small(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kMp3Filter);
    char buffer[1024] = {};
    small.m_ofn.lpstrFile = buffer;
    small.m_ofn.nMaxFile = sizeof buffer;
    EXPECT_EQ(small.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, buffer, 2);
    EXPECT_EQ(needed, WORD(dir.path().size() + 1 + 500 * 61 + 1));
    // A real Cancel says nothing more.
    EXPECT_EQ(small.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    mfc_testing::endFileDialogScript();
}

TEST(FileDialogChoice, OpensInTheFolderLastUsedOrTheHomeFolder)
{
    QTemporaryDir home, music, given;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    std::ofstream(music.filePath("song.mp3").toStdString()) << "x";

    // The last choice lies in a folder that is gone: the dialog opens at home.
    mfc_testing::scriptFileDialogs({ { "/gone/folder/x.mp3" } });
    CFileDialog first(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kMp3Filter);
    first.DoModal();
    mfc_testing::endFileDialogScript();

    std::vector<QString> openedIn;
    auto choose = [&](const QString& path) {
        onNextFileDialog([&, path](QFileDialog* dlg) {
            openedIn.push_back(QDir(dlg->directory()).canonicalPath());
            dlg->selectFile(path);
            QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
        });
    };
    CFileDialog atHome(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kMp3Filter);
    choose(music.filePath("song.mp3"));
    ASSERT_EQ(atHome.DoModal(), IDOK);
    // The next one, a save dialog of another caller too, opens where the last file was chosen.
    CFileDialog again(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, kMp3Filter);
    choose(music.filePath("new.mp3"));
    ASSERT_EQ(again.DoModal(), IDOK);
    // A folder the program gives comes first.
    CFileDialog programs(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kMp3Filter);
    const std::string givenFolder = given.path().toStdString();
    programs.m_ofn.lpstrInitialDir = givenFolder.c_str();
    choose(music.filePath("song.mp3"));
    ASSERT_EQ(programs.DoModal(), IDOK);
    qputenv("HOME", savedHome);

    ASSERT_EQ(openedIn.size(), 3u);
    EXPECT_EQ(openedIn[0], QDir(home.path()).canonicalPath());
    EXPECT_EQ(openedIn[1], QDir(music.path()).canonicalPath());
    EXPECT_EQ(openedIn[2], QDir(given.path()).canonicalPath());
}

TEST(FileDialogChoice, ATypedNameIsTakenAsTypedWhateverTheFilter)
{
    QTemporaryDir dir;
    for (const char* name : { "notes.txt", "song.mp3", "other.mp3" })
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    const std::string folder = QDir(dir.path()).canonicalPath().toStdString();
    mfc_testing::endFileDialogScript();
    // The user first clicks a file the filter shows (or not), then types names.
    const struct {
        DWORD flags;
        bool clickFirst;
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        { OFN_HIDEREADONLY, true, "notes.txt", { folder + "/notes.txt" } },
        { OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, true, "notes.txt", { folder + "/notes.txt" } },
        { OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, false, "\"notes.txt\" \"song.mp3\"",
            { folder + "/notes.txt", folder + "/song.mp3" } },
    };
    for (const auto& c : cases) {
        CFileDialog open(TRUE, "*.mp3", nullptr, c.flags, kMp3Filter);
        const std::string start = folder;
        open.m_ofn.lpstrInitialDir = start.c_str();
        onNextFileDialog([&](QFileDialog* dlg) {
            if (c.clickFirst)
                dlg->selectFile(QString::fromStdString(folder + "/other.mp3"));
            typeAndAccept(dlg, c.typed);
        });
        ASSERT_EQ(open.DoModal(), IDOK) << c.typed;
        std::vector<std::string> got = chosenPaths(open);
        for (std::string& p : got)
            p = QFileInfo(QString::fromStdString(p)).canonicalFilePath().toStdString();
        EXPECT_EQ(got, c.expected) << c.typed;
    }
}

// Names a Linux file can have (double quotes, '#', ';', blanks in a row, 200 characters),
// through the real dialog: typed into the name field and chosen in the list, one or several
// at once, opened and saved. A file "Of" lies beside "Best "Of".mpg" as the wrong answer.
TEST(FileDialogChoice, AnyNameAFileCanHaveIsTakenTypedOrChosenInTheList)
{
    const std::string longName = std::string(196, 'n') + ".mpg";
    const std::vector<std::string> odd
        = { "Best \"Of\".mpg", "\"quoted\".mpg", "a#b;c.mpg", "two  spaces.mpg", "\" \".mpg", longName };
    QTemporaryDir dir;
    const std::string folder = QDir(dir.path()).canonicalPath().toStdString();
    for (const std::string& name : odd)
        std::ofstream(folder + "/" + name) << "x";
    std::ofstream(folder + "/Of") << "x";
    auto paths = [&](std::vector<std::string> names) {
        for (std::string& n : names)
            n = folder + "/" + n;
        return names;
    };
    mfc_testing::endFileDialogScript();

    enum How { Typed, Chosen };
    const struct {
        bool open;
        DWORD flags;
        How how;
        QStringList input; // the text typed, or the names chosen
        std::vector<std::string> expected;
    } cases[] = {
        { true, OFN_HIDEREADONLY, Typed, { "Best \"Of\".mpg" }, paths({ "Best \"Of\".mpg" }) },
        { true, OFN_ALLOWMULTISELECT, Typed, { "\"quoted\".mpg" }, paths({ "\"quoted\".mpg" }) },
        { true, OFN_ALLOWMULTISELECT, Typed, { "a#b;c.mpg" }, paths({ "a#b;c.mpg" }) },
        { true, OFN_HIDEREADONLY, Typed, { "two  spaces.mpg" }, paths({ "two  spaces.mpg" }) },
        { true, OFN_ALLOWMULTISELECT, Typed, { QString::fromStdString(longName) }, paths({ longName }) },
        { true, OFN_ALLOWMULTISELECT, Typed, { "\"Best \"Of\".mpg\" \"\" \".mpg\"  \"a#b;c.mpg\"" },
            paths({ "Best \"Of\".mpg", "\" \".mpg", "a#b;c.mpg" }) },
        { true, OFN_HIDEREADONLY, Chosen, { "Best \"Of\".mpg" }, paths({ "Best \"Of\".mpg" }) },
        { true, OFN_ALLOWMULTISELECT, Chosen, { "\" \".mpg", "Best \"Of\".mpg", "two  spaces.mpg" },
            paths({ "\" \".mpg", "Best \"Of\".mpg", "two  spaces.mpg" }) },
        { false, OFN_HIDEREADONLY, Typed, { "new \"list\" #1;.vcd" }, paths({ "new \"list\" #1;.vcd" }) },
        { false, OFN_HIDEREADONLY, Chosen, { "\"quoted\".mpg" }, paths({ "\"quoted\".mpg" }) },
    };
    for (const auto& c : cases) {
        const std::string what = c.input.join(" | ").toStdString();
        CFileDialog dialog(c.open, nullptr, nullptr, c.flags, "Mpeg files (*.mpg)|*.mpg||");
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        QString field;
        onNextFileDialog([&](QFileDialog* dlg) {
            if (c.how == Typed) {
                gui_test::typeFileName(dlg, c.input[0]);
            } else {
                EXPECT_TRUE(gui_test::chooseInFileList(dlg, c.input)) << what;
                gui_test::pumpUntil(
                    [&] { return !dlg->findChild<QLineEdit*>("fileNameEdit")->text().isEmpty(); });
            }
            field = dlg->findChild<QLineEdit*>("fileNameEdit")->text();
            if (!gui_test::pressFileDialogButton(dlg)) {
                ADD_FAILURE() << "Open or Save cannot be pressed: " << what;
                dlg->reject();
            }
        });
        ASSERT_EQ(dialog.DoModal(), IDOK) << what << " (the field read " << field.toStdString() << ")";
        EXPECT_EQ(chosenPaths(dialog), c.expected)
            << what << " (the field read " << field.toStdString() << ")";
    }

    // Replacing a file of such a name asks about that file.
    CFileDialog save(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, "Mpeg files (*.mpg)|*.mpg||");
    save.m_ofn.lpstrInitialDir = folder.c_str();
    QString asked;
    onNextFileDialog([&](QFileDialog* dlg) {
        gui_test::typeFileName(dlg, "Best \"Of\".mpg");
        gui_test::answerNextQtBox(QMessageBox::Yes, &asked);
        EXPECT_TRUE(gui_test::pressFileDialogButton(dlg));
    });
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName().str(), folder + "/Best \"Of\".mpg");
    EXPECT_TRUE(asked.startsWith("Best \"Of\".mpg already exists.")) << asked.toStdString();
}
