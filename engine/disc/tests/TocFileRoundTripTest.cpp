// Tables of contents written as toc files and read back: generated discs with audio and
// data tracks, CD-TEXT, pre-gaps, index marks, ISRC, catalog and awkward file names.
#include "engine/disc/Toc.h"
#include "engine/disc/TocPaths.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// Builds random discs from one mt19937, so within one build a seed gives the same disc every time.
// The order of the draws is part of the result: adding, removing or moving a pick or chance call
// changes every disc generated after that point. The TempDir is held by reference and must outlive
// the generator.
class Generator
{
public:
    Generator(unsigned seed, const TempDir& dir)
        : rng_(seed)
        , dir_(dir)
    {
    }

    std::unique_ptr<Toc> disc()
    {
        auto toc = std::make_unique<Toc>();
        // Draws 0 to 3. TocTest.cpp expects discTypeName(4) to be null, so a wider range would
        // produce a type that has no name to write.
        toc->setDiscType(Toc::Type(pick(4)));
        if (chance(2))
            toc->setCatalog(digits(13).c_str());
        const int blocks = 1 + pick(2);
        // Block 0 is fixed at language 9, and a second block, if there is one, gets any code from
        // 0 to 255.
        for (int b = 0; b < blocks; ++b)
            toc->setCdTextLanguage(b, b == 0 ? 9 : pick(256));
        const int tracks = 1 + pick(5);
        for (int n = 0; n < tracks; ++n) {
            Track t = track();
            toc->appendTrack(&t);
        }
        // Added after the tracks, because the title loop below looks up finished track entries to
        // learn their mode. Track number 0 addresses the disc itself.
        if (chance(2)) {
            for (int b = 0; b < blocks; ++b) {
                toc->addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, b, text().c_str()));
                toc->addCdTextItem(0, new CdTextItem(CdTextItem::PERFORMER, b, text().c_str()));
            }
            toc->addCdTextItem(
                0, new CdTextItem(0, 0, uint8_t(pick(30)), chance(2) ? "Rock Music" : nullptr));
            // One to thirty arbitrary bytes, zeros included, so the item is built with an explicit
            // length instead of relying on a terminator.
            std::vector<uint8_t> info(size_t(1 + pick(30)));
            for (auto& v : info)
                v = uint8_t(pick(256));
            toc->addCdTextItem(0, new CdTextItem(CdTextItem::TOC_INFO1, 0, info.data(), int(info.size())));
            toc->addCdTextItem(0, new CdTextItem(CdTextItem::UPC_EAN, 0, digits(13).c_str()));
            // Only audio tracks get a title, each in one randomly chosen block, so with two blocks
            // the titles are usually spread unevenly between the languages.
            for (int n = 1; n <= tracks; ++n)
                if (toc->findTrackEntry(n)->track->mode() == TrackData::AUDIO)
                    toc->addCdTextItem(n, new CdTextItem(CdTextItem::TITLE, pick(blocks), text().c_str()));
        }
        return toc;
    }

private:
    std::mt19937 rng_;
    const TempDir& dir_;

    // Gives 0 to n - 1. n must be above zero, since the modulo would otherwise divide by zero;
    // callers with a computed bound have to ensure that themselves.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    // True about once in n calls, so a larger n makes the case rarer: chance(2) is a coin toss,
    // chance(8) one in eight.
    bool chance(int n) { return pick(n) == 0; }
    std::string digits(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char('0' + pick(10));
        return s;
    }
    // Quotes, control bytes and Latin-1 letters; a backslash only where no digits follow.
    std::string text()
    {
        // The count must match pick(9) below. The backslash part ends in B, so a following "1"
        // part can never land directly behind the backslash.
        static const char* const parts[]
            = { "Song", " ", "\"", "\t", "\xE9t\xE9", "A\\B", "n\xF8", "\x01", "1" };
        std::string s;
        for (int i = 0, n = 1 + pick(5); i < n; ++i)
            s += parts[pick(9)];
        return s;
    }
    std::string name()
    {
        // The count must match pick(8). In C-style escapes \101 is the letter A, so a name holding
        // those four characters comes back altered if its backslash is written bare and then
        // decoded.
        static const char* const awkward[] = { "plain.bin", "with space.raw", "quote\".bin", "tab\there.bin",
            "line\nfeed.bin", "back\\slash.bin", "back\\101digits.bin", "\xC3\xA9t\xC3\xA9.wav" };
        return (dir_.path() / awkward[pick(8)]).string();
    }

    // Pieces come first, because the start and end marks are derived from the length they add up
    // to. Only paths are made up here; the data files are never created, which is why every file
    // piece carries an explicit length.
    Track track()
    {
        static const TrackData::Mode dataModes[] = { TrackData::MODE1, TrackData::MODE1_RAW, TrackData::MODE2,
            TrackData::MODE2_RAW, TrackData::MODE2_FORM1, TrackData::MODE2_FORM2, TrackData::MODE2_FORM_MIX };
        const bool audio = chance(2);
        const TrackData::Mode mode = audio ? TrackData::AUDIO : dataModes[pick(7)];
        // One track in four gets sub-channel mode 1 or 2. Three would be out of range, as
        // subChannelName(3) is expected to be null.
        const auto sub = chance(4) ? TrackData::SubChannelMode(1 + pick(2)) : TrackData::SUBCHAN_NONE;
        Track t(mode, sub);
        const uint64_t block = uint64_t(TrackData::blockSize(mode, sub));
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            // Plain audio is measured in samples. Audio with a sub-channel falls through to the
            // branches below and is measured in bytes, like data.
            if (audio && sub == TrackData::SUBCHAN_NONE) {
                if (chance(3)) {
                    // Half of these lengths are whole blocks of 588 samples, the others 1 to 300
                    // single samples, so both ways of printing a length occur.
                    t.appendPiece(TrackData(uint64_t(1 + pick(300)) * (chance(2) ? 588 : 1)));
                } else {
                    // The byte offset is 0, 44 or 88, and the start sample is a multiple of 588 or
                    // of 7. The length is 300 to 9299 blocks, sometimes 13 samples more so that it
                    // doesn't end on a block.
                    TrackData file(chance(8) ? "-" : name().c_str(), uint64_t(pick(3) * 44),
                        uint64_t(pick(3)) * (chance(2) ? 588 : 7),
                        uint64_t(300 + pick(9000)) * 588 + uint64_t(pick(2) * 13));
                    file.setSwapSamples(chance(2));
                    t.appendPiece(file);
                }
            } else if (chance(3)) {
                // Zero data may be MODE0 inside a track of another mode. Its length has to use the
                // block size of zeroMode; the track's own size would not give whole blocks.
                const TrackData::Mode zeroMode = chance(3) ? TrackData::MODE0 : mode;
                t.appendPiece(TrackData(
                    zeroMode, sub, uint64_t(1 + pick(400)) * uint64_t(TrackData::blockSize(zeroMode, sub))));
            } else if (chance(6)) {
                t.appendPiece(TrackData::fifo(mode, sub, name().c_str(), uint64_t(1 + pick(500)) * block));
            } else {
                // The optional 100 extra bytes leave a length that is no multiple of the block
                // size, which must survive the round trip too.
                t.appendPiece(TrackData(mode, sub, name().c_str(), uint64_t(pick(4)) * 1024,
                    uint64_t(300 + pick(5000)) * block + uint64_t(pick(2) * 100)));
            }
        }
        // Keeps the start within the first half of the track. For a track of 0 or 1 blocks the
        // half is 0, and max raises it to 1 so that pick returns 0 instead of dividing by zero.
        if (chance(2))
            t.setStart(MsfTime(pick(std::max(1, int(t.length().blocks()) / 2))));
        // Up to three marks, each 1 to 200 blocks after the one before, so positions strictly
        // ascend.
        for (int k = 0, n = pick(4), at = 0; k < n; ++k) {
            at += 1 + pick(200);
            t.appendIndexMark(MsfTime(at));
        }
        if (chance(4))
            t.setEnd(t.length() - MsfTime(1 + pick(50)));
        t.setCopyPermitted(chance(2));
        if (audio) {
            t.setPreEmphasis(chance(2));
            t.setFourChannelAudio(chance(3));
            // Two letters, a letter, "12" and seven digits make the twelve characters of an ISRC.
            if (chance(2))
                t.setIsrc(("DE" + std::string(1, char('A' + pick(26))) + "12" + digits(7)).c_str());
            // Independent of the disc's CD-TEXT, so a track can carry text while the disc has
            // none. That is the case in which expectSameToc leaves out the language map.
            if (chance(2))
                t.addCdTextItem(new CdTextItem(CdTextItem::PERFORMER, 0, text().c_str()));
        }
        return t;
    }
};

void expectSameCdText(const CdTextSet& a, const CdTextSet& b, const std::string& where)
{
    // Must be fatal, since the loop indexes both sets by a's count. It leaves only this helper;
    // the caller carries on with its other checks. Items are compared by position, so their order
    // counts as well.
    ASSERT_EQ(a.itemCount(), b.itemCount()) << where;
    for (int i = 0; i < a.itemCount(); ++i) {
        const CdTextItem* x = a.item(i);
        const CdTextItem* y = b.item(i);
        EXPECT_EQ(x->packType(), y->packType()) << where << " item " << i;
        EXPECT_EQ(x->block(), y->block()) << where << " item " << i;
        EXPECT_EQ(x->dataKind(), y->dataKind()) << where << " item " << i;
        // Built from a pointer range, so zero bytes inside binary items are compared instead of
        // ending the string.
        EXPECT_EQ(std::string(x->data(), x->data() + x->dataLength()),
            std::string(y->data(), y->data() + y->dataLength()))
            << where << " item " << i;
    }
}

// Everything a toc file carries. The post-gap itself is not written, only its index mark.
void expectSameToc(const Toc& a, const Toc& b)
{
    EXPECT_EQ(a.discType(), b.discType());
    EXPECT_EQ(a.catalogText(), b.catalogText());
    // The language map is written with the disc's CD-TEXT, so only when that has items.
    for (int block = 0; block < 8 && a.cdText().itemCount() > 0; ++block)
        EXPECT_EQ(a.cdTextLanguage(block), b.cdTextLanguage(block)) << block;
    expectSameCdText(a.cdText(), b.cdText(), "disc");
    // Stops here on a mismatch, because the loop dereferences the entry of every track number in
    // both discs.
    ASSERT_EQ(a.trackCount(), b.trackCount());
    EXPECT_EQ(a.length(), b.length());
    for (int n = 1; n <= a.trackCount(); ++n) {
        const Track* x = a.findTrackEntry(n)->track;
        const Track* y = b.findTrackEntry(n)->track;
        const std::string where = "track " + std::to_string(n);
        EXPECT_EQ(x->mode(), y->mode()) << where;
        EXPECT_EQ(x->subChannelType(), y->subChannelType()) << where;
        EXPECT_EQ(x->copyPermitted(), y->copyPermitted()) << where;
        EXPECT_EQ(x->preEmphasis(), y->preEmphasis()) << where;
        EXPECT_EQ(x->fourChannelAudio(), y->fourChannelAudio()) << where;
        EXPECT_EQ(x->isrc(), y->isrc()) << where;
        EXPECT_EQ(x->length(), y->length()) << where;
        EXPECT_EQ(x->start(), y->start()) << where;
        ASSERT_EQ(x->indexCount(), y->indexCount()) << where;
        for (int k = 0; k < x->indexCount(); ++k)
            EXPECT_EQ(x->indexMark(k), y->indexMark(k)) << where << " index " << k;
        expectSameCdText(x->cdText(), y->cdText(), where);
        // The loop below ends with the shorter chain, so without equal counts extra pieces would
        // go unnoticed.
        ASSERT_EQ(x->pieceCount(), y->pieceCount()) << where;
        for (const TrackDataChain *p = x->firstPiece(), *q = y->firstPiece(); p && q;
             p = p->next(), q = q->next()) {
            EXPECT_EQ(p->kind(), q->kind()) << where;
            EXPECT_EQ(p->sampleAddressed(), q->sampleAddressed()) << where;
            EXPECT_EQ(p->mode(), q->mode()) << where;
            EXPECT_EQ(p->subChannelType(), q->subChannelType()) << where;
            // Pieces without a file have a null name, from which std::string must not be
            // constructed; the placeholder also shows when only one side has a name.
            EXPECT_EQ(std::string(p->fileName() ? p->fileName() : "(none)"),
                std::string(q->fileName() ? q->fileName() : "(none)"))
                << where;
            EXPECT_EQ(p->offset(), q->offset()) << where;
            EXPECT_EQ(p->length(), q->length()) << where;
            EXPECT_EQ(p->startSample(), q->startSample()) << where;
            EXPECT_EQ(p->swapSamples(), q->swapSamples()) << where;
        }
    }
}

} // namespace

TEST(TocFileRoundTrip, GeneratedDiscsReadBackEqual)
{
    TempDir dir;
    // A failing disc can be rebuilt from the seed named in the trace.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed, dir);
        std::unique_ptr<Toc> original = gen.disc();
        const std::string path = dir.file("disc" + std::to_string(seed) + ".toc");
        ASSERT_EQ(original->write(path.c_str()), 0);
        LogCapture log;
        std::unique_ptr<Toc> read(Toc::read(path.c_str()));
        ASSERT_NE(read, nullptr) << log.dump() << TempDir::read(path);
        expectSameToc(*original, *read);
        // Written again beside itself, the text is the same.
        std::ostringstream again;
        // The folder makes print write file names in the same form as write did. Without it, as in
        // the next test, the names appear as they were given.
        read->print(again, tocFolderOf(path));
        EXPECT_EQ(again.str(), TempDir::read(path));
    }
}

TEST(TocFileRoundTrip, LengthsPrintAsBlocksOrSamples)
{
    TempDir dir;
    Toc toc;
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    // 1000 samples are one block and 412 samples over, so the length prints as a plain number. The
    // second piece is 588 * 75 = 44100 samples, exactly 75 blocks, and prints as 00:01:00.
    t.appendPiece(TrackData(dir.file("a.raw").c_str(), 0, 0, 1000));
    t.appendPiece(TrackData(dir.file("b.raw").c_str(), 0, 0, 588 * 75));
    toc.appendTrack(&t);
    std::ostringstream text;
    toc.print(text);
    EXPECT_NE(text.str().find("FILE \"" + dir.file("a.raw") + "\" 0 1000\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("FILE \"" + dir.file("b.raw") + "\" 0 00:01:00\n"), std::string::npos)
        << text.str();
    const std::string path = dir.write("t.toc", text.str());
    std::unique_ptr<Toc> read(Toc::read(path.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->findTrackEntry(1)->track->firstPiece()->length(), 1000u);
}
