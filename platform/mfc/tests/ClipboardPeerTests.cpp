// The clipboard between processes: a program of ours on an X server of the test's own (Xvfb)
// and xclip, each reading what the other placed.
#include "platform/mfc/tests/XServer.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace
{

using namespace x_server;

// GoogleTest builds a new fixture for each test, so each one gets an X server and a clipboard of
// its own. A process joins that server only through x.environment(), so every child started here
// has to be given it, directly or by run().
class ClipboardBetweenProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test's body from running, so no test uses a server
        // that was not started.
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()
            || QStandardPaths::findExecutable("xclip").isEmpty())
            GTEST_SKIP() << "Xvfb and xclip are installed by scripts/setup";
        ASSERT_TRUE(x.start());
    }
    XServer x;
};

} // namespace

TEST_F(ClipboardBetweenProcesses, XclipReadsWhatTheProgramPlaced)
{
    QProcess peer;
    peer.setProcessEnvironment(x.environment());
    peer.start(CLIPBOARD_PEER, { "put" });
    ASSERT_TRUE(peer.waitForStarted(kWaitMs));
    // Output can arrive in pieces, so this waits for a whole line. A peer that exits early makes
    // the wait fail, and its error output goes into the message.
    while (!peer.canReadLine())
        ASSERT_TRUE(peer.waitForReadyRead(kWaitMs)) << peer.readAllStandardError().toStdString();
    ASSERT_EQ(peer.readLine().trimmed(), "ready");

    // X keeps no copy of a selection: the owner answers each request itself. The peer therefore
    // has to stay alive until the last of these calls.
    auto xclip = [&](const char* type) {
        return run(x, "xclip", { "-o", "-selection", "clipboard", "-t", type });
    };
    const QByteArray targets = xclip("TARGETS");
    for (const char* type : { "UTF8_STRING", "image/png", "image/bmp", "application/x-cdsuite-format-cf_zvd",
             "text/uri-list", "x-special/gnome-copied-files" })
        EXPECT_TRUE(targets.contains(type)) << type << " in " << targets.toStdString();

    EXPECT_EQ(xclip("UTF8_STRING"), "Zelvane label \xe2\x9c\x93");
    // The length is given because the second byte is zero; without it the expected value would end
    // after one byte.
    EXPECT_EQ(xclip("application/x-cdsuite-format-cf_zvd"), QByteArray("\x01\x00zvd\xff", 6));
    const QByteArray uris = xclip("text/uri-list");
    EXPECT_TRUE(uris.contains("file:///tmp/disc%20one/a.iso")) << uris.toStdString();
    EXPECT_TRUE(uris.contains("file:///tmp/b.wav")) << uris.toStdString();
    QImage png = QImage::fromData(xclip("image/png"), "PNG");
    // Data that does not decode gives a null image, so the size is asserted before any pixel is
    // read.
    ASSERT_EQ(png.size(), QSize(2, 2));
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(png.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(png.pixel(0, 1) & 0xFFFFFF, 0x0000FFu);

    // The peer sees the end of its input here and is expected to exit by itself with code 0.
    peer.closeWriteChannel();
    EXPECT_TRUE(peer.waitForFinished(kWaitMs));
    EXPECT_EQ(peer.exitCode(), 0);
}

TEST_F(ClipboardBetweenProcesses, TheProgramReadsWhatXclipPlaced)
{
    testing_support::TempDir dir;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    // One yellow pixel in the last column of the lower row, on blue: the expected answer below
    // names both colours, 0000ff and ffff00.
    picture.setPixel(2, 1, qRgb(255, 255, 0));
    const std::string png = dir.file("p.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    // xclip offers content under type; the peer is asked for kind and must print exactly expected.
    struct Case {
        const char* type;
        std::string content;
        const char* kind;
        QByteArray expected;
    };
    const Case cases[] = {
        { "UTF8_STRING", "Grüße aus xclip", "text", "Grüße aus xclip" },
        // Text of an older program: Latin-1.
        { "STRING", "caf\xe9 cr\xe8me", "text", "café crème" },
        { "image/png", testing_support::TempDir::read(png), "dib", "3x2 0000ff ffff00\n" },
        { "application/x-cdsuite-format-cf_zvd", std::string("\x02zvd\x00\x01", 6), "zvd",
            QByteArray("\x02zvd\x00\x01", 6) },
        { "text/uri-list",
            "file:///home/u/My%20Disc/a.mp3\r\nhttps://example.invalid/x\r\nfile:///srv/b.iso\r\n", "files",
            "/home/u/My Disc/a.mp3\n/srv/b.iso\n" },
        // A name that is not UTF-8, as a file manager writes it: the file's own bytes come back.
        { "text/uri-list", "file:///srv/caf%E9.txt\r\n", "files", "/srv/caf\xe9.txt\n" },
    };
    for (const Case& c : cases) {
        const std::string file = dir.write("content", c.content);
        QProcess xclip;
        xclip.setProcessEnvironment(x.environment());
        // Merged so that the loop below sees the message on whichever stream it is written.
        xclip.setProcessChannelMode(QProcess::MergedChannels);
        // With -quiet xclip stays in the foreground. Otherwise it would go on serving from a
        // background child that kill() below does not reach.
        xclip.start("xclip",
            { "-quiet", "-selection", "clipboard", "-t", c.type, "-i", QString::fromStdString(file) });
        ASSERT_TRUE(xclip.waitForStarted(kWaitMs));
        // xclip says so once it owns the clipboard.
        QByteArray said;
        // The text is collected because one read may hold only part of the word.
        while (!said.contains("Waiting")) {
            ASSERT_TRUE(xclip.waitForReadyRead(kWaitMs)) << c.type;
            said += xclip.readAll();
        }
        int code = -1;
        EXPECT_EQ(run(x, CLIPBOARD_PEER, { "get", c.kind }, &code), c.expected) << c.type;
        EXPECT_EQ(code, 0) << c.type;
        // xclip would go on serving the selection, so it is ended before the next case writes its
        // content under the same file name.
        xclip.kill();
        xclip.waitForFinished(kWaitMs);
    }
}
