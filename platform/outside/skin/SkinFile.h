#pragma once
// Skin files (".smf"): the kit's own text format. Sections in brackets hold "key = value"
// lines; ';' and '#' start comment lines. A skin section (the name the program applies,
// "Dialog") gives six colours as #RRGGBB and may embed a Qt style sheet between
// "StyleSheet = <<END" and a line "END", where @Face, @Text, @ControlFace, @ControlText,
// @Highlight and @HighlightText stand for the section's colours:
//
//     [Skin]
//     Name = Denvior
//     [Dialog]
//     Face = #20303F
//     ...
//     StyleSheet = <<END
//     QPushButton[cdsuiteSkin="1"] { background: @ControlFace; }
//     END
//
// Section and key names are compared without regard to case.
#include "platform/win/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace skin
{

struct SkinColors {
    COLORREF face = 0; // dialog background
    COLORREF text = 0; // text on the face
    COLORREF controlFace = 0; // edit, list and button background
    COLORREF controlText = 0;
    COLORREF highlight = 0; // selection, pointer over, focus
    COLORREF highlightText = 0;
};

struct SkinSection {
    std::string name;
    SkinColors colors;
    std::string styleSheet; // colours already put in
};

struct SkinFile {
    std::string title; // [Skin] Name
    std::vector<SkinSection> sections;

    // The section of that name (null when the file has none).
    const SkinSection* section(std::string_view name) const;
};

// Reads a skin file's text; false with a message naming the line when it is not one, or when
// its style sheet gives a length past what the kit draws: 32 px (24 pt, 2 em or ex) for
// lengths and fonts alike, the plain numbers of box, size and offset properties counted as
// pixels. Such a skin is refused whole: a window it left blank would look broken.
bool parseSkinFile(std::string_view text, SkinFile* out, std::string* error);
// Reads a skin file (a regular file of at most 256 KiB); the message begins with the path.
// `fileError`, when given, gets the errno of a file that could not be read (ENOENT: there is
// none), 0 when the file was read.
bool readSkinFile(const std::string& path, SkinFile* out, std::string* error, int* fileError = nullptr);

} // namespace skin
