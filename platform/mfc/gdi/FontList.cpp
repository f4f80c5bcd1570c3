// The face list: the faces the drawing side draws as themselves, the Windows faces it has
// metric-compatible stand-ins for and the font database's scalable families, each described
// as the realised font measures it.
#include "platform/mfc/gdi/internal/Fonts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace gdi;

namespace
{

std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Merges both sources into one list in which names differing only in case appear once.
std::vector<std::string> faceNames()
{
    std::vector<std::string> names = windowsFacesDrawn();
    for (const std::string& family : installedFamilies())
        names.push_back(family);
    // The sort and the removal below must compare alike: unique drops only neighbours, so names
    // equal without case have to be adjacent.
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return lowerCase(a) < lowerCase(b); });
    names.erase(std::unique(names.begin(), names.end(),
                    [](const std::string& a, const std::string& b) { return lowerCase(a) == lowerCase(b); }),
        names.end());
    return names;
}

// Cuts the text to fit and ends it with a zero. The size must be at least 1, because size - 1 is
// unsigned.
void copyText(char* out, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// One face in one style, as the enumeration reports it (at a 16-pixel em).
int report(const std::string& face, bool bold, bool italic, BYTE charSet, FONTENUMPROC proc, LPARAM data)
{
    ENUMLOGFONTEX elf {};
    LOGFONT& lf = elf.elfLogFont;
    // Negative asks for the em height, so realize gives exactly 16 pixels per em at scale 1.
    lf.lfHeight = -16;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charSet;
    copyText(lf.lfFaceName, LF_FACESIZE, face);
    RealFont f = realize(lf, 1.0, 1.0, false);
    NEWTEXTMETRICEX ntm {};
    // Fills only the TEXTMETRIC part; the fields that follow it are set one by one below.
    static_cast<TEXTMETRIC&>(ntm.ntmTm) = textMetricOf(f);
    ntm.ntmTm.ntmFlags
        = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
    ntm.ntmTm.ntmSizeEM = UINT(f.ppem);
    ntm.ntmTm.ntmCellHeight = UINT(f.height);
    ntm.ntmTm.ntmAvgWidth = UINT(f.aveCharWidth);
    // From here the request turns into the answer, so this must come after realize has read it.
    // The height is now the positive cell height.
    lf.lfHeight = f.height;
    lf.lfWidth = f.aveCharWidth;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = f.pitchAndFamily;
    const std::string style = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
    copyText(elf.elfFullName, LF_FULLFACESIZE, bold || italic ? face + " " + style : face);
    copyText(elf.elfStyle, LF_FACESIZE, style);
    copyText(elf.elfScript, LF_FACESIZE, "Western");
    return proc(&elf.elfLogFont, &ntm.ntmTm, TRUETYPE_FONTTYPE, data);
}

} // namespace

// An empty name reports each face once, in regular; a given name reports that face in four styles.
// The result is the callback's last answer, or 1 if no face matched and it was never called.
int EnumFontFamiliesEx(HDC, LPLOGFONT lf, FONTENUMPROC proc, LPARAM data, DWORD)
{
    if (!lf || !proc)
        return 0;
    const BYTE charSet = lf->lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : lf->lfCharSet;
    // The extra byte stays zero, so a name that fills the whole field still ends.
    char wanted[LF_FACESIZE + 1] = {};
    std::memcpy(wanted, lf->lfFaceName, LF_FACESIZE);
    int answer = 1;
    for (const std::string& face : faceNames()) {
        if (!wanted[0]) {
            answer = report(face, false, false, charSet, proc, data);
        } else if (lowerCase(face) == lowerCase(wanted)) {
            // Bit 0 is bold and bit 1 italic: regular, bold, italic, bold italic. A zero answer
            // stops the round.
            for (int style = 0; style < 4 && answer; ++style)
                answer = report(face, style & 1, style & 2, charSet, proc, data);
            break;
        }
        if (!answer)
            break;
    }
    return answer;
}
