#pragma once
// Font realisation: the Windows faces the programs name are mapped to pinned font files
// (Liberation, metric-compatible with Arial, Times New Roman and Courier New, and the DejaVu
// core faces), sized and measured the way GDI does for TrueType fonts, so text measures the
// same on every machine.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QRawFont>
#include <QString>
#include <string>
#include <vector>

namespace gdi
{

// A font as a device context uses it: device pixels, TEXTMETRIC values, one face file.
struct RealFont {
    int face = 0; // index into the face table
    int ppem = 16; // em size in device pixels
    double xScale = 1.0; // lfWidth stretch
    double angle = 0; // escapement as turned on the device, degrees counter-clockwise
    bool synthBold = false, synthItalic = false;
    bool underline = false, strikeOut = false;
    bool antialias = true;
    int weight = FW_NORMAL;
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = 0;
    // TEXTMETRIC, device pixels.
    int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int underlinePos = 0, underlineThickness = 1; // below the baseline
    int strikePos = 0, strikeThickness = 1; // above the baseline
    std::string windowsFace; // what GetTextFace reports

    // The face that draws a character: this font's own, or, for a character it has no glyph
    // for, an installed face that has one (the one the font database falls back to for the
    // font's family, as the desktop's text fields take it); the font's own when none has it.
    int faceOf(char32_t c) const;
    // Advance of one character in device pixels (without character extra), in its face.
    int advance(char32_t c) const;
    // The character's glyph in faceOf(c).
    quint32 glyph(char32_t c) const;
    // A face at this size, for drawing (cached per thread).
    QRawFont rawFont(int face) const;
    QRawFont rawFont() const { return rawFont(face); }
    // The same face as the font database knows it, by its file, for devices that keep text
    // as text (a PDF printer embeds it and can say which characters its glyphs are); the
    // drawing face when the database has no such file.
    QRawFont documentFont(int face) const;
    QRawFont documentFont() const { return documentFont(face); }
};

// The families of the font database (fontconfig's) that are scalable and whose names fit a
// LOGFONT; CreateFontIndirect draws each by its own face. Empty without a GUI application.
std::vector<std::string> installedFamilies();
// The Windows faces drawn with metric-compatible stand-ins.
std::vector<std::string> windowsFacesDrawn();

// Realises a LOGFONT for a device context: heights in logical units go through the
// mapping's y scale, widths through its x scale.
RealFont realize(const LOGFONT& lf, double scaleX, double scaleY, bool monoTarget);
RealFont realizeFor(Dc* dc);

// Text as code points, from the API's UTF-8 bytes (count -1: up to the NUL).
std::u32string decodeText(const char* text, int count);
std::string encodeText(const std::u32string& text);

// TEXTMETRIC in device units.
TEXTMETRIC textMetricOf(const RealFont& f);

} // namespace gdi
