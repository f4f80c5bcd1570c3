#pragma once
// The cue-sheet reader: the CUE dialect of a CUE/BIN image (one binary file, data and audio
// tracks, flags, pre-gaps and index marks, CD-TEXT; REM lines are comments).
#include "engine/disc/TrackData.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class Toc;

// What the parser keeps of one track; positions are blocks in the BIN file, lines those of
// the sheet.
struct CueTrackRecord {
    enum Flag { FLAG_LITTLE_ENDIAN = 1, FLAG_DCP = 2, FLAG_4CH = 4, FLAG_PRE = 8 };
    TrackData::Mode mode = TrackData::AUDIO;
    int32_t firstIndexPosition = 0;
    int32_t pregap = 0;
    // INDEX 01 (when the first INDEX line has number 1), then every further INDEX line.
    std::vector<int32_t> indexPositions;
    int flags = 0;
    std::string isrc; // the ISRC line's code, empty without one
    std::vector<std::pair<int, std::string>> cdText; // TITLE, PERFORMER, SONGWRITER: pack type, text
    int trackLine = 0; // the TRACK line
    int firstIndexLine = 0; // the first INDEX line
    std::vector<int> indexLines; // the line of each entry of indexPositions
    int isrcLine = 0;
};

// The sheet's CD-TEXT of the disc: its TITLE, PERFORMER and SONGWRITER lines before the first
// track, and the file of CD-TEXT packs its CDTEXTFILE line names. Texts are ISO 8859-1.
struct CueDiscText {
    std::vector<std::pair<int, std::string>> items; // pack type, text
    std::string packFile; // as the sheet names it, empty without one
    int packFileLine = 0;
};

// What the sheet says before and between its tracks.
struct CueSheetHead {
    std::string dataFile; // the name its FILE line gives, empty without one
    int dataFileLine = 0;
    std::string catalog; // the CATALOG line's number, empty without one
    int catalogLine = 0;
    CueDiscText discText;
};

// Parses the open cue sheet and builds its Toc; null on any error.
Toc* readCueFile(std::FILE* file, const char* path);
// Parses cue-sheet text (after a UTF-8 byte-order mark, when it starts with one) into track
// records and the sheet's head; false on any error (reported as the reader does).
bool parseCueSheet(const char* text, size_t length, const char* path, std::vector<CueTrackRecord>* records,
    CueSheetHead* head = nullptr);
// The BIN file of a sheet whose FILE line gave `named` (relative to the sheet's folder, '\'
// read as '/'), or the cue path with ".bin" when it gave none; empty for an empty path.
std::string findCueBinFile(const char* cuePath, const std::string& named);
// The Toc of the records over the BIN file, with the sheet's catalog number and CD-TEXT (a
// CDTEXTFILE is read beside the sheet, as the BIN is); null on failure. A BIN whose last
// track ends in part of a block gets that block completed with zeros (silence), and a warning
// says so.
Toc* buildTocFromCue(const char* cuePath, const char* binPath, const std::vector<CueTrackRecord>& records,
    const CueSheetHead* head = nullptr);
