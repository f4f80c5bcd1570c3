// The face list: what EnumFontFamiliesEx offers is what CreateFontIndirect then draws.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace
{

struct Listed {
    ENUMLOGFONTEX elf;
    DWORD type;
};

// Runs one enumeration and returns what the callback was given. The callback returns 0, which ends
// the enumeration, once stopAfter entries are stored; the default of -1 equals no size, so
// everything is listed.
std::vector<Listed> enumerate(const char* face, int stopAfter = -1)
{
    struct Sink {
        std::vector<Listed> all;
        int stopAfter;
    } sink { {}, stopAfter };
    LOGFONT lf {};
    // DEFAULT_CHARSET asks for faces of every character set; the zero left by the initialiser
    // would be ANSI_CHARSET and narrow the list.
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so the name stays
    // terminated even when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    auto proc = [](const LOGFONT* f, const TEXTMETRIC*, DWORD type, LPARAM data) {
        auto* s = reinterpret_cast<Sink*>(data);
        // The LOGFONT is the first member of the ENUMLOGFONTEX passed in, which makes the cast
        // valid. The entry is stored by value, so it outlives the callback.
        s->all.push_back({ *reinterpret_cast<const ENUMLOGFONTEX*>(f), type });
        return int(s->all.size()) == s->stopAfter ? 0 : 1;
    };
    EnumFontFamiliesEx(nullptr, &lf, proc, LPARAM(&sink), 0);
    return sink.all;
}

// Selects the font into a scratch DC and asks for the face actually in use, which differs from the
// requested name when a substitute was chosen. The old font goes back before the delete, because a
// selected font must not be deleted.
std::string faceDrawn(const LOGFONT& lf)
{
    Canvas canvas(4, 4);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    char name[LF_FACESIZE] = {};
    GetTextFace(canvas.dc(), sizeof name, name);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    return name;
}

} // namespace

TEST(FontList, EveryListedFaceIsDrawnAsItself)
{
    std::vector<Listed> faces = enumerate("");
    std::set<std::string> names;
    for (const Listed& l : faces) {
        const std::string name = l.elf.elfLogFont.lfFaceName;
        EXPECT_EQ(l.type, DWORD(TRUETYPE_FONTTYPE)) << name;
        EXPECT_LT(name.size(), size_t(LF_FACESIZE));
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        // The copy the label designer keeps, with a height of its own, draws that face.
        LOGFONT lf = l.elf.elfLogFont;
        lf.lfHeight = -24;
        EXPECT_EQ(faceDrawn(lf), name);
    }
    for (const char* face : { "Arial", "Times New Roman", "Courier New", "DejaVu Sans" })
        EXPECT_TRUE(names.count(face)) << face;
    EXPECT_FALSE(names.count("Marlett")); // mapped, but not drawn as itself
}

TEST(FontList, AnInstalledFaceDrawsItsOwnGlyphs)
{
    // A face of the font database that no Windows name maps to: its glyphs, not Arial's.
    std::string face;
    // Takes the first face outside the listed families; rfind with position 0 is a prefix test, so
    // "DejaVu Sans Mono" is passed over too.
    for (const Listed& l : enumerate("")) {
        std::string name = l.elf.elfLogFont.lfFaceName;
        if (name.rfind("Liberation", 0) != 0 && name.rfind("DejaVu", 0) != 0 && name != "Arial"
            && name != "Arial Narrow" && name != "Times New Roman" && name != "Courier New") {
            face = name;
            break;
        }
    }
    if (face.empty())
        GTEST_SKIP() << "no installed face beyond the pinned ones";
    LOGFONT lf {};
    // A negative height gives the character height without internal leading, which is what
    // setPixelSize(40) sets on the Qt side.
    lf.lfHeight = -40;
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    Canvas ours(300, 60);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(ours.dc(), font);
    SetBkMode(ours.dc(), TRANSPARENT);
    TextOut(ours.dc(), 5, 5, "Hamburg", 7);
    SelectObject(ours.dc(), old);
    DeleteObject(font);

    QImage theirs(300, 60, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    {
        QPainter p(&theirs);
        QFont q(QString::fromStdString(face));
        q.setPixelSize(40);
        p.setFont(q);
        p.setPen(Qt::black);
        // Qt places text by its baseline while TextOut places the top of the cell, hence the added
        // ascent.
        p.drawText(QPoint(5, 5 + QFontMetrics(q).ascent()), "Hamburg");
    }
    QRect theirInk;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            if ((theirs.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                theirInk |= QRect(x, y, 1, 1);
    const QRect ink = ours.inkBox();
    // Only the extents of the ink are compared, with a few pixels of slack, so small differences
    // in glyph rendering pass while another face's proportions should not.
    EXPECT_NEAR(ink.width(), theirInk.width(), 4) << face;
    EXPECT_NEAR(ink.height(), theirInk.height(), 3) << face;
}

TEST(FontList, OneFaceByStyleAndStopping)
{
    // The lower-case name must still find "Arial", and naming a face lists its styles in a fixed
    // order instead of one entry per face.
    std::vector<Listed> styles = enumerate("arial");
    ASSERT_EQ(styles.size(), 4u);
    const char* expected[] = { "Regular", "Bold", "Italic", "Bold Italic" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(styles[i].elf.elfLogFont.lfFaceName, "Arial");
        EXPECT_STREQ(styles[i].elf.elfStyle, expected[i]);
    }
    EXPECT_EQ(styles[1].elf.elfLogFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(styles[2].elf.elfLogFont.lfItalic);
    EXPECT_EQ(enumerate("No Such Face").size(), 0u);
    EXPECT_EQ(enumerate("", 2).size(), 2u);
}
