// Cue sheets as people and other programs write them (comments, CD-TEXT, CD-TEXT files,
// generated pre-gaps), read into a Toc and checked against libcdio: cd-info's reading of the
// same sheet and its decoder of CD-TEXT packs.
#include "engine/disc/CueFileParser.h"
#include "engine/disc/Toc.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cdio/cdtext.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using testing_support::LogCapture;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

const char* fieldName(int packType)
{
    switch (packType) {
    case CdTextItem::TITLE:
        return "TITLE";
    case CdTextItem::PERFORMER:
        return "PERFORMER";
    case CdTextItem::SONGWRITER:
        return "SONGWRITER";
    default:
        return "OTHER";
    }
}

// "track field" -> text of block 0, track 0 for the disc.
using Texts = std::map<std::string, std::string>;

std::string key(int track, const std::string& field)
{
    return std::to_string(track) + " " + field;
}

Texts tocTexts(const Toc& toc)
{
    Texts texts;
    auto add = [&](int track, const CdTextSet& set) {
        for (const auto& item : set.items())
            if (item->block() == 0 && item->packType() <= CdTextItem::SONGWRITER)
                texts[key(track, fieldName(item->packType()))] = item->text();
    };
    add(0, toc.cdText());
    for (const TocTrackEntry* e = toc.firstEntry(); e; e = e->next)
        add(e->number, e->track->cdText());
    return texts;
}

// What cd-info says of a CUE/BIN pair (the BIN named as the sheet, as libcdio looks for it).
struct CdInfo {
    std::map<int, long> starts; // track (170: lead-out) -> LSN
    Texts texts;
    std::string language; // of block 0
    std::string output;
};

CdInfo cdInfo(const TempDir& dir, const std::string& cue)
{
    CdInfo info;
    const std::string out = dir.file("cd-info.txt");
    const std::string command
        = "cd-info --no-header --no-device-info --no-cddb -c '" + cue + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    info.output = TempDir::read(out);
    std::istringstream in(info.output);
    int track = -1;
    for (std::string line; std::getline(in, line);) {
        int number = 0, m = 0, s = 0, f = 0;
        long lsn = 0;
        char language[32] = {};
        if (std::sscanf(line.c_str(), " %d: %d:%d:%d %ld", &number, &m, &s, &f, &lsn) == 5)
            info.starts[number] = lsn;
        else if (std::sscanf(line.c_str(), "Language 0 '%31[^']'", language) == 1)
            info.language = language;
        else if (line == "CD-TEXT for Disc:")
            track = 0;
        else if (std::sscanf(line.c_str(), "CD-TEXT for Track %d:", &number) == 1)
            track = number;
        else if (track >= 0 && !line.empty() && line[0] == '\t' && line.find(": ") != std::string::npos)
            info.texts[key(track, line.substr(1, line.find(": ") - 1))] = line.substr(line.find(": ") + 2);
    }
    return info;
}

// A sheet and its BIN of `blocks` audio blocks, both named "disc".
struct Sheet {
    TempDir dir;
    std::string cue;
    Sheet(const std::string& text, long blocks)
    {
        cue = dir.write("disc.cue", text);
        dir.write("disc.bin", std::string(size_t(blocks) * 2352, '\0'));
    }
};

TEST(CueSheetPeer, ASheetAsPeopleWriteItReadsAsCdInfoReadsIt)
{
    // As an EAC-style ripper writes it: CRLF line ends, comments, CD-TEXT, a generated pre-gap.
    Sheet sheet(TempDir::read(sourcePath("engine/disc/tests/fixtures/cue/people.cue")), 3000);
    LogCapture log;
    std::unique_ptr<Toc> toc(Toc::read(sheet.cue.c_str()));
    ASSERT_NE(toc, nullptr) << log.dump();
    ASSERT_EQ(toc->trackCount(), 3);
    EXPECT_EQ(toc->catalogText(), "0123456789012");
    EXPECT_TRUE(toc->findTrackEntry(1)->track->copyPermitted());
    EXPECT_EQ(toc->findTrackEntry(2)->track->isrc(), "USABC0412345");

    const CdInfo peer = cdInfo(sheet.dir, sheet.cue);
    // CD-TEXT: the same texts for the disc and each track, in English; the fields a track's lines
    // leave out, which cd-info lists as missing, are empty but the performer, which is the disc's.
    Texts texts = tocTexts(*toc);
    EXPECT_EQ(texts.at(key(1, "SONGWRITER")), "");
    EXPECT_EQ(texts.at(key(3, "SONGWRITER")), "");
    EXPECT_EQ(texts.at(key(3, "PERFORMER")), "The Band");
    EXPECT_EQ(toc->checkCdTextData(), 0);
    for (const char* completed : { "1 SONGWRITER", "3 SONGWRITER", "3 PERFORMER" })
        texts.erase(completed);
    EXPECT_EQ(texts, peer.texts) << peer.output;
    EXPECT_EQ(texts.at(key(0, "SONGWRITER")), "Writer");
    EXPECT_EQ(peer.language, "English") << peer.output;
    EXPECT_EQ(toc->cdTextLanguage(0), 9);
    for (int b = 1; b < CdTextSet::kBlocks; ++b)
        EXPECT_EQ(toc->cdTextLanguage(b), -1);

    // Positions: cd-info counts blocks of the file; the disc has the 3 s of PREGAP silence,
    // which the file lacks, before track 2's index 1, so every later position is 225 blocks on.
    ASSERT_EQ(peer.starts.size(), 4u) << peer.output;
    const long pregapSilence = 225;
    EXPECT_EQ(toc->findTrackEntry(1)->start.blocks(), peer.starts.at(1));
    EXPECT_EQ(toc->findTrackEntry(2)->start.blocks(), peer.starts.at(2) + pregapSilence);
    EXPECT_EQ(toc->findTrackEntry(2)->absoluteStart.blocks(), peer.starts.at(2));
    EXPECT_EQ(toc->findTrackEntry(3)->start.blocks(), peer.starts.at(3) + pregapSilence);
    EXPECT_EQ(toc->findTrackEntry(3)->track->start().blocks(), 150) << "INDEX 00 lies in the file";
    EXPECT_EQ(toc->length().blocks(), peer.starts.at(170) + pregapSilence);
}

// Other sheets that read: what simdisc writes for a disc of two sessions, comments and texts
// in the places people put them.
TEST(CueSheetPeer, OtherSheetsThatRead)
{
    struct Case {
        const char* what;
        std::string text;
        int tracks;
        Texts texts;
    } cases[] = {
        { "simdisc export of two sessions",
            "FILE \"disc.bin\" BINARY\nREM SESSION 01\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
            "REM SESSION 02\n  TRACK 02 MODE1/2352\n    INDEX 01 00:10:00\n",
            2, {} },
        { "a REM line last, without a line feed",
            "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nREM", 1, {} },
        { "texts after the index lines and an unquoted word",
            "TITLE Album\nFILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTITLE \"One\"\n"
            "TRACK 02 AUDIO\nINDEX 01 00:10:00\nTITLE Two\n",
            2, { { key(0, "TITLE"), "Album" }, { key(1, "TITLE"), "One" }, { key(2, "TITLE"), "Two" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet(c.text, 2000);
        LogCapture log;
        std::unique_ptr<Toc> toc(Toc::read(sheet.cue.c_str()));
        ASSERT_NE(toc, nullptr) << log.dump();
        EXPECT_EQ(toc->trackCount(), c.tracks);
        EXPECT_EQ(tocTexts(*toc), c.texts);
        EXPECT_EQ(tocTexts(*toc), cdInfo(sheet.dir, sheet.cue).texts);
        EXPECT_EQ(toc->cdTextLanguage(0), c.texts.empty() ? -1 : 9);
    }
}

// The texts libcdio decodes from CD-TEXT packs.
Texts libcdioTexts(const std::string& packs)
{
    Texts texts;
    cdtext_t* text = cdtext_init();
    EXPECT_EQ(cdtext_data_init(text, (uint8_t*)packs.data(), packs.size()), 0);
    EXPECT_TRUE(cdtext_set_language_index(text, 0));
    for (int track = 0; track <= 2; ++track)
        for (auto [field, name] :
            { std::pair { CDTEXT_FIELD_TITLE, "TITLE" }, std::pair { CDTEXT_FIELD_PERFORMER, "PERFORMER" },
                std::pair { CDTEXT_FIELD_SONGWRITER, "SONGWRITER" } })
            if (const char* s = cdtext_get_const(text, field, track_t(track)))
                texts[key(track, name)] = s;
    cdtext_destroy(text);
    return texts;
}

TEST(CueSheetPeer, ACdTextFileGivesItsPacksToTheDisc)
{
    const std::string file = TempDir::read(sourcePath("engine/disc/tests/fixtures/cue/cdtext.cdt"));
    const std::string packs = file.substr(4);
    Texts expected = libcdioTexts(packs);
    ASSERT_EQ(expected.size(), 6u);
    ASSERT_EQ(expected[key(2, "TITLE")], "Pack Two");
    // The sheet's own line comes after the packs.
    expected[key(0, "TITLE")] = "Sheet Album";

    const std::string sheet
        = "FILE \"disc.bin\" BINARY\nCDTEXTFILE \"sub/cdtext.cdt\"\nTITLE \"Sheet Album\"\n"
          "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n";
    std::string badCrc = file;
    badCrc[30] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        std::string error; // empty: the sheet reads
    } cases[] = {
        { "with the header", file, "" },
        { "packs alone", packs, "" },
        { "packs and a trailing zero", packs + '\0', "" },
        { "a broken pack", badCrc, ":2: The CD-TEXT packs of '" },
        { "no packs", packs.substr(0, 17), ":2: '" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet image(sheet, 2000);
        image.dir.write("sub/cdtext.cdt", c.bytes);
        LogCapture log;
        std::unique_ptr<Toc> toc(Toc::read(image.cue.c_str()));
        if (!c.error.empty()) {
            EXPECT_EQ(toc, nullptr);
            EXPECT_TRUE(log.contains(image.cue + c.error + image.dir.file("sub/cdtext.cdt"), logERR))
                << log.dump();
            continue;
        }
        ASSERT_NE(toc, nullptr) << log.dump();
        EXPECT_EQ(tocTexts(*toc), expected);
        EXPECT_EQ(toc->cdTextLanguage(0), 9);
        EXPECT_EQ(toc->checkCdTextData(), 0) << log.dump();
    }
}

} // namespace
