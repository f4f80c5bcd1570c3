#pragma once
// TOC2WAVE: the audio tracks of a toc as WAV files (44.1 kHz, 2 channels, 16 bits) in a folder
// named after the disc's CD-TEXT performer and title, each file named after its track's
// CD-TEXT.
#include "platform/win/wintypes.h"

#include <cstdint>
#include <string>

class Toc;

// A CD-TEXT text made fit for a file or folder name: blanks and underscores at the start are
// dropped, later underscores become blanks, slashes become "-", the characters \ : * ? " < > |
// are dropped, the text ends at a NUL. A result of only white space or only dots is empty.
std::string cleanTrackName(const std::string& text);

// The canonical 44-byte header of a PCM WAV file of `dataBytes` bytes of 44.1 kHz 16-bit stereo.
void waveHeader(uint8_t header[44], uint32_t dataBytes);

class AudioEncoder
{
public:
    // `basePath`: the folder to write in; empty or null means the current folder.
    AudioEncoder(const Toc* toc, const char* basePath);
    virtual ~AudioEncoder() = default;
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Lets the user choose in the track dialog (owned by `owner`): 0 all audio tracks, n the
    // n-th audio track; -1 when the user cancelled; -2 when there is nothing to choose from or
    // the dialog cannot be shown (logged).
    static int AskWhichTrack(const Toc* toc, HINSTANCE instance, HWND owner);
    // The list of the dialog: one line per audio track, each ending in CR LF.
    static std::string trackList(const Toc* toc);

    // Checks the base folder and makes the disc's folder in it. 0 or 1.
    int Init();
    // Writes the chosen audio track (0: all of them); with `dryRun` only the names are made.
    // 0 or 1.
    int Encode(int dryRun, int selection);
    // One WAV file of `count` blocks from absolute block `start`: 0 written, 1 failed,
    // 2 skipped by the user (an existing file kept), 3 cancelled by the user.
    int Track2Wave(const char* path, long start, long count);

    const std::string& basePath() const { return basePath_; }

private:
    std::string basePath_;
    const Toc* toc_;
};
