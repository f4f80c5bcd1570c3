#include "platform/aspi/sim/CueExport.h"

#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace aspi::sim
{

namespace fs = std::filesystem;

namespace
{

std::string time(long long blocks)
{
    char t[64];
    std::snprintf(t, sizeof t, "%02lld:%02lld:%02lld", blocks / 4500, blocks / 75 % 60, blocks % 75);
    return t;
}

// The texts a sheet can carry (TITLE, PERFORMER, SONGWRITER) of the first language block of
// CD-TEXT packs, by track (0: the disc, then up to `lastTrack`): keyword and text, bytes as the
// disc holds them.
using SheetTexts = std::map<int, std::vector<std::pair<const char*, std::string>>>;

SheetTexts sheetTexts(const std::vector<uint8_t>& packs, int lastTrack)
{
    static const std::pair<int, const char*> kFields[]
        = { { 0x80, "TITLE" }, { 0x81, "PERFORMER" }, { 0x82, "SONGWRITER" } };
    // Each pack once, in sequence order (a lead-in repeats them).
    std::map<int, const uint8_t*> bySequence;
    for (size_t at = 0; at + 18 <= packs.size(); at += 18) {
        const uint8_t* pack = packs.data() + at;
        if ((pack[3] & 0xF0) == 0) // block 0, single-byte text
            bySequence.emplace(pack[2], pack);
    }
    SheetTexts texts;
    for (const auto& [type, keyword] : kFields) {
        std::string run;
        int firstTrack = -1;
        for (const auto& [sequence, pack] : bySequence) {
            if (pack[0] != type)
                continue;
            if (firstTrack < 0)
                firstTrack = pack[1] & 0x7F;
            run.append(reinterpret_cast<const char*>(pack + 4), 12);
        }
        // The texts follow one another, each ended by a zero byte; a tab repeats the one before.
        std::string previous;
        size_t from = 0;
        for (int track = firstTrack; track >= 0 && track <= lastTrack; ++track) {
            const size_t zero = run.find('\0', from);
            if (zero == std::string::npos)
                break;
            std::string text = run.substr(from, zero - from);
            if (text == "\t")
                text = previous;
            texts[track].emplace_back(keyword, text);
            previous = text;
            from = zero + 1;
        }
    }
    return texts;
}

// The sheet's lines of one track's (or the disc's) texts; false when a text holds what a line
// of a sheet cannot (a double quote, a line break).
bool writeTexts(std::ostream& cue, const SheetTexts& texts, int track, const char* indent, std::string& error)
{
    const auto found = texts.find(track);
    if (found == texts.end())
        return true;
    for (const auto& [keyword, text] : found->second) {
        if (text.find_first_of("\"\r\n") != std::string::npos) {
            error = std::string("the CD-TEXT ") + keyword + " of "
                + (track ? "track " + std::to_string(track) : "the disc")
                + " holds a double quote or a line break, which a cue sheet cannot";
            return false;
        }
        cue << indent << keyword << " \"" << text << "\"\n";
    }
    return true;
}

} // namespace

bool exportCueBin(
    const ImageFile& image, const std::string& cuePath, const std::string& binPath, std::string& error)
{
    const Disc& disc = image.disc();
    if (disc.tracks.empty()) {
        error = "the disc holds no recorded track";
        return false;
    }
    // The sheet names the BIN in double quotes on one line: such a name could not be read back.
    const std::string binName = fs::path(binPath).filename().string();
    if (binName.find_first_of("\"\r\n") != std::string::npos) {
        error = "the name of the BIN file cannot hold a double quote or a line break: " + binName;
        return false;
    }
    // Both files are written beside their names and put there only when complete.
    platform::StagedFile bin(binPath), cueFile(cuePath);
    std::ostringstream cue;
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    if (!bin.open())
        return fail("cannot write " + binPath + ": " + std::strerror(bin.error()));
    if (!cueFile.open())
        return fail("cannot write " + cuePath + ": " + std::strerror(cueFile.error()));

    if (!disc.sessions.front().mcn.empty())
        cue << "CATALOG " << disc.sessions.front().mcn << "\n";
    int lastTrack = 0;
    for (const Track& t : disc.tracks)
        if (t.session == disc.sessions.front().number)
            lastTrack = t.number;
    const SheetTexts texts = sheetTexts(disc.sessions.front().cdText, lastTrack);
    if (!writeTexts(cue, texts, 0, "", error))
        return false;
    cue << "FILE \"" << binName << "\" BINARY\n";
    long long position = 0; // blocks in the BIN
    int session = 0;
    std::vector<uint8_t> block(ImageFile::kBlock);
    for (const Track& t : disc.tracks) {
        if (disc.sessions.size() > 1 && t.session != session)
            cue << "REM SESSION " << std::to_string(t.session).insert(0, t.session < 10 ? "0" : "") << "\n";
        session = t.session;
        // The BIN starts at the program area's first block: the standard pre-gap before it is not
        // in the BIN, a longer first pre-gap (a hidden track) is, from block 0 on.
        int from = t.number == 1 ? std::min(std::max(t.pregap, 0), t.start) : t.pregap;
        const char* type = t.mode == 0 ? "AUDIO" : t.mode == 1 ? "MODE1/2352" : "MODE2/2352";
        char number[8];
        std::snprintf(number, sizeof number, "%02d", t.number);
        cue << "  TRACK " << number << " " << type << "\n";
        if (t.session == disc.sessions.front().number && !writeTexts(cue, texts, t.number, "    ", error))
            return false;
        if (t.mode == 0 && (t.control & 0x0B)) {
            cue << "    FLAGS";
            if (t.control & 0x02)
                cue << " DCP";
            if (t.control & 0x08)
                cue << " 4CH";
            if (t.control & 0x01)
                cue << " PRE";
            cue << "\n";
        } else if (t.control & 0x02) {
            cue << "    FLAGS DCP\n";
        }
        if (!t.isrc.empty())
            cue << "    ISRC " << t.isrc << "\n";
        if (from < t.start)
            cue << "    INDEX 00 " << time(position) << "\n";
        cue << "    INDEX 01 " << time(position + (t.start - from)) << "\n";
        for (size_t i = 0; i < t.indexes.size(); ++i) {
            std::snprintf(number, sizeof number, "%02zu", i + 2);
            cue << "    INDEX " << number << " " << time(position + (t.indexes[i] - from)) << "\n";
        }
        for (int lba = from; lba < t.end; ++lba) {
            if (!image.read(lba, block.data()))
                return fail("cannot read block " + std::to_string(lba) + " of " + image.path());
            if (!bin.write(block.data(), 2352))
                return fail("cannot write " + binPath + ": " + std::strerror(bin.error()));
        }
        position += t.end - from;
    }
    const std::string text = cue.str();
    if (!cueFile.write(text.data(), text.size()))
        return fail("cannot write " + cuePath + ": " + std::strerror(cueFile.error()));
    if (!bin.commit())
        return fail("cannot write " + binPath + ": " + std::strerror(bin.error()));
    if (!cueFile.commit())
        return fail("cannot write " + cuePath + ": " + std::strerror(cueFile.error()));
    return true;
}

} // namespace aspi::sim
