// simdisc: makes, describes and exports the image files of simulated drives.
//
//   simdisc create [--media cdr|cdr74|cdrw|rom] IMAGE   a new image with a blank disc
//   simdisc info IMAGE                              what is recorded on it (1: the image is damaged)
//   simdisc export IMAGE CUE [BIN]                  its tracks as a CUE sheet and a BIN file
//   simdisc export --flat IMAGE OUT                 the user data of its data blocks, each at its
//                                                   address x 2048 (an ISO reader's view)
//
// info and export only read the image, so they work while a program's drive uses it.
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/CueExport.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/aspi/sim/SimDrive.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace aspi::sim;

namespace
{

int usage()
{
    std::fprintf(stderr,
        "usage: simdisc create [--media cdr|cdr74|cdrw|rom] IMAGE\n"
        "       simdisc info IMAGE\n"
        "       simdisc export IMAGE CUE [BIN]\n"
        "       simdisc export --flat IMAGE OUT\n");
    return 2;
}

std::string msf(int lba)
{
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", m, s, f);
    return t;
}

int info(const std::string& path)
{
    std::string error;
    auto image = ImageFile::openForReading(path, error);
    if (!image) {
        std::fprintf(stderr, "simdisc: %s\n", error.c_str());
        return 1;
    }
    const Disc& d = image->disc();
    static const char* states[] = { "blank", "incomplete", "closed" };
    std::printf("medium: %s, lead-in %s, last lead-out %s\n",
        d.media == Media::Rom ? "CD-ROM"
            : d.rewritable()  ? "CD-RW"
                              : "CD-R",
        msf(d.atip.leadInStart).c_str(), msf(d.atip.lastLeadOut).c_str());
    std::printf("state: %s%s\n", d.appendable() && !d.blank() ? "appendable" : states[d.status()],
        !d.blank() && !d.sessions.back().complete ? " (the last recording stopped before its lead-out)" : "");
    for (const Session& s : d.sessions) {
        std::printf("session %d: lead-out %s%s%s\n", s.number, msf(s.leadOut).c_str(),
            s.mcn.empty() ? "" : (", catalog " + s.mcn).c_str(),
            s.cdText.empty() ? "" : (", CD-TEXT " + std::to_string(s.cdText.size() / 18) + " packs").c_str());
        for (const Track& t : d.tracks) {
            if (t.session != s.number)
                continue;
            std::printf("  track %02d %-6s start %s (%d) length %d%s%s\n", t.number,
                t.mode == 0       ? "audio"
                    : t.mode == 1 ? "mode1"
                                  : "mode2",
                msf(t.start).c_str(), t.start, t.end - t.start,
                t.pregap < t.start ? (", pre-gap " + std::to_string(t.start - t.pregap)).c_str() : "",
                t.isrc.empty() ? "" : (", ISRC " + t.isrc).c_str());
        }
    }
    int first = 0, end = 0;
    if (image->missingBlocks(first, end)) {
        std::printf(
            "damaged: the image file ends early; recorded blocks %d to %d are missing\n", first, end - 1);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::string command = argv[1];
    std::string error;
    if (command == "create") {
        std::string media = "cdr";
        int i = 2;
        if (argc == 5 && !std::strcmp(argv[2], "--media")) {
            media = argv[3];
            i = 4;
        } else if (argc != 3) {
            return usage();
        }
        if (!createImage(argv[i], media, error)) {
            std::fprintf(stderr, "simdisc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "info" && argc == 3)
        return info(argv[2]);
    if (command == "export" && argc == 5 && !std::strcmp(argv[2], "--flat")) {
        auto image = ImageFile::openForReading(argv[3], error);
        if (!image || !exportFlat(*image, argv[4], error)) {
            std::fprintf(stderr, "simdisc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "export" && (argc == 4 || argc == 5)) {
        auto image = ImageFile::openForReading(argv[2], error);
        std::string cue = argv[3];
        std::string bin = argc == 5 ? argv[4] : cue.substr(0, cue.rfind('.')) + ".bin";
        if (!image || !exportCueBin(*image, cue, bin, error)) {
            std::fprintf(stderr, "simdisc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
