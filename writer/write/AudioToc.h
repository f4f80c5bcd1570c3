#pragma once
// The audio disc of prepared tracks: one CD-DA track per track being decoded, read while it is
// decoded, back to back (only the first track has the standard 2-second pre-gap before it), with
// CD-TEXT when an album title is given.
#include "engine/disc/Toc.h"
#include "writer/tracks/AudioPreparation.h"

#include <string>
#include <vector>

namespace writer
{

// The disc's CD-TEXT in UTF-8 (written as ISO 8859-1, other characters as "?").
struct AudioText {
    std::string album; // empty: no CD-TEXT
    std::vector<std::string> titles; // one per track
};

// A track's title: the file's name without folder and extension.
std::string trackTitle(const std::string& path);
// CD-TEXT's character set of a UTF-8 text.
std::string latin1(const std::string& utf8);

// Fills `toc` (a new one) from a started preparation and the blocks of each track. With an album
// title the disc and each track get a TITLE (and an empty PERFORMER, which the disc's text
// needs) in English.
void buildAudioToc(
    const AudioPreparation& preparation, const AudioText& text, Toc& toc, std::vector<long>& trackBlocks);

} // namespace writer
