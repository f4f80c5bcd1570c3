#include "platform/aspi/sim/CueExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    std::string cueTemp = cuePath + ".part", binTemp = binPath + ".part";
    std::ofstream bin(binTemp, std::ios::binary | std::ios::trunc);
    std::ofstream cue(cueTemp, std::ios::trunc);
    auto fail = [&](const std::string& why) {
        error = why;
        bin.close();
        cue.close();
        std::remove(binTemp.c_str());
        std::remove(cueTemp.c_str());
        return false;
    };
    if (!bin || !cue)
        return fail("cannot write " + (bin ? cuePath : binPath) + ": " + std::strerror(errno));

    if (!disc.sessions.front().mcn.empty())
        cue << "CATALOG " << disc.sessions.front().mcn << "\n";
    cue << "FILE \"" << fs::path(binPath).filename().string() << "\" BINARY\n";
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
            bin.write(reinterpret_cast<const char*>(block.data()), 2352);
        }
        position += t.end - from;
    }
    bin.close();
    cue.close();
    if (!bin || !cue)
        return fail("cannot write " + (bin ? cuePath : binPath) + ": " + std::strerror(errno));
    std::error_code ec;
    fs::rename(binTemp, binPath, ec);
    if (!ec)
        fs::rename(cueTemp, cuePath, ec);
    if (ec)
        return fail("cannot write " + cuePath + ": " + ec.message());
    return true;
}

} // namespace aspi::sim
