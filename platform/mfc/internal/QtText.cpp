// Texts and fonts between the layer and Qt.
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mfc_internal
{

// Moves text between UTF-8 byte strings and QString and chooses fonts for widgets. A null pointer
// becomes empty text here, so callers need no check of their own. Both copyText forms end in the
// byte version, which does the cutting and the ending zero.
QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}
std::string us(const QString& s)
{
    return s.toUtf8().toStdString();
}

// One byte of max is kept for the zero: "hello" with max 4 stores "hel" and returns 3.
size_t copyText(const std::string& text, char* out, size_t max)
{
    if (!out || max == 0)
        return 0;
    size_t n = std::min(text.size(), max - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

size_t copyText(const QString& text, char* out, size_t max)
{
    return copyText(us(text), out, max);
}

// A window without a font of its own leaves the widget's present font alone.
void applyFont(Window* w)
{
    if (!w->widget)
        return;
    if (w->font) {
        QFont f = qtFont(w->font);
        w->widget->setFont(f);
    }
}

QFont dialogFont(const char* face, int pointSize, int weight, bool italic)
{
    // The faces the programs name, mapped to installed metric-compatible families.
    std::string f = face ? face : "";
    // Lower case makes the searches below ignore case; tolower needs the unsigned cast for bytes
    // above 127.
    std::string lower;
    for (char c : f)
        lower += (char)tolower((unsigned char)c);
    QString family = "Liberation Sans";
    // "MS Sans Serif" contains "serif" too, so "sans" is tested again to keep it out of the serif
    // family.
    if (lower.find("times") != std::string::npos || lower.find("serif") != std::string::npos
        || lower.find("roman") != std::string::npos)
        family = lower.find("sans") != std::string::npos ? "Liberation Sans" : "Liberation Serif";
    if (lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos
        || lower.find("fixedsys") != std::string::npos)
        family = "Liberation Mono";
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11.
    QFont font(family);
    // Points at the platform's 96 logical pixels per inch, so layouts do not depend on the screen.
    font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
    if (weight > 0)
        font.setWeight(weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

QString mnemonicText(const std::string& text, bool noPrefix)
{
    QString t = qs(text.c_str());
    if (noPrefix)
        return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            // "A && B" keeps one "&", while "&File" becomes "File".
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

} // namespace mfc_internal
