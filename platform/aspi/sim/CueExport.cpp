#include "platform/aspi/sim/CueExport.h"

#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    cue << "FILE \"" << binName << "\" BINARY\n";
    long long position = 0; // blocks in the BIN
    int session = 0;
    std::vector<uint8_t> block(ImageFile::kBlock);
    for (const Track& t : disc.tracks) {
        if (disc.sessions.size() > 1 && t.session != session)
            cue << "REM SESSION " << std::to_string(t.session).insert(0, t.session < 10 ? "0" : "") << "\n";
        session = t.session;
        int from = t.number == 1 ? t.start : t.pregap;
        const char* type = t.mode == 0 ? "AUDIO" : t.mode == 1 ? "MODE1/2352" : "MODE2/2352";
        char number[8];
        std::snprintf(number, sizeof number, "%02d", t.number);
        cue << "  TRACK " << number << " " << type << "\n";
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
