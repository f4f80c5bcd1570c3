// The real save dialog completes a typed name with the default extension, also when the
// program gives the extension as a pattern.
#include "testing/gui/FileDialogs.h"
#include "testing/gui/GuiSupport.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Types the name into the next file dialog that shows and accepts it.
void answerNextDialog(const QString& path)
{
    gui_test::onNextFileDialog([path](QFileDialog* dlg) {
        dlg->selectFile(path);
        QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
    });
}

} // namespace

TEST(FileDialogSuffix, ATypedNameGetsTheExtensionWithoutThePatternsWildcard)
{
    mfc_testing::endFileDialogScript();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    struct Case {
        const char* defExt;
        const char* typed;
        std::string expected;
    };
    const Case cases[] = {
        { "*.iso", "out1", folder + "/out1.iso" },
        { ".iso", "out2", folder + "/out2.iso" },
        { "iso", "out3", folder + "/out3.iso" },
        { "*.iso", "named.img", folder + "/named.img" },
        { nullptr, "plain", folder + "/plain" },
    };
    for (const Case& c : cases) {
        CFileDialog save(
            FALSE, c.defExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "ISO files (*.iso)|*.iso||");
        answerNextDialog(dir.filePath(c.typed));
        ASSERT_EQ(save.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(save.GetPathName().str(), c.expected) << (c.defExt ? c.defExt : "none");
    }
}
