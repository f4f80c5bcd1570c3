#pragma once
// The disc in a simulated drive: its medium (CD-R or CD-RW with its ATIP) and what has
// been recorded on it (sessions and tracks). Written blocks live in the image file; this
// is the description stored with them.
#include <cstdint>
#include <string>
#include <vector>

namespace aspi::sim
{

// Rom: a pressed disc (never writable).
enum class Media { CdR, CdRw, Rom };

struct Atip {
    int leadInStart = -11634; // LBA of the lead-in start (97:26:66)
    int lastLeadOut = 359849; // LBA of the last possible lead-out start (79:59:74)
    bool speedsValid = false; // A1 values present
    uint8_t a1 = 0x14; // A1 byte: lowest and highest recording speed
};

struct Track {
    int number = 1;
    int session = 1;
    int control = 0; // control nibble: 0x4 data, 0x2 copy permitted, 0x1 pre-emphasis, 0x8 four channels
    int mode = 0; // 0 audio, 1 mode 1, 2 mode 2 (CD-ROM XA or formless)
    int pregap = 0; // first block of index 0 (== start without a pre-gap)
    int start = 0; // first block of index 1
    int end = 0; // first block after the track
    std::vector<int> indexes; // first blocks of index 2, 3, ...
    std::string isrc; // 12 characters, or empty
};

struct Session {
    int number = 1;
    int leadIn = 0; // LBA of the lead-in start
    int leadOut = 0; // LBA of the lead-out start
    int leadOutLength = 6750;
    int discType = 0; // 0x00 CD-DA/CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA
    bool complete = true; // false: the recording stopped before its lead-out (a spoilt session)
    std::string mcn; // 13 digits, or empty
    std::vector<uint8_t> cdText; // 18-byte packs
};

struct Disc {
    Media media = Media::CdR;
    Atip atip;
    std::vector<Session> sessions;
    std::vector<Track> tracks;
    bool closed = false; // no further session may be added

    bool blank() const { return sessions.empty(); }
    bool rewritable() const { return media == Media::CdRw; }
    // MMC disc status: 0 empty, 1 incomplete (appendable or spoilt), 2 complete.
    int status() const;
    // Whether a new session may be recorded.
    bool appendable() const;
    // Where the next session's lead-in starts, and its first pre-gap (program area).
    int nextLeadIn() const;
    int nextProgramStart() const;
    int nextLeadOutLength() const { return sessions.empty() ? 6750 : 2250; }
    int firstTrackOfNextSession() const { return tracks.empty() ? 1 : tracks.back().number + 1; }

    const Track* trackAt(int lba) const; // the track whose pre-gap or data holds lba
    const Session* session(int number) const;
    // The last block of recorded data that can be read (the last track's end - 1), or -1.
    int lastReadable() const;

    // The description kept in the image file.
    std::string serialize() const;
    // False with a reason when the text is not a disc description.
    static bool parse(const std::string& text, Disc& disc, std::string& error);
};

// Blank discs by name: "cdr" (80 minutes), "cdr74" (74 minutes), "cdrw" (80 minutes); "rom"
// is a pressed disc with nothing on it.
bool blankDisc(const std::string& kind, Disc& disc);

// The index of a block of a track: 0 in its pregap, then 1 and on.
int indexAt(const Track& t, int lba);

} // namespace aspi::sim
