#pragma once
// Inside the window layer: texts and fonts between the layer (UTF-8, "&" mnemonics, face
// names of the original platform) and Qt.
#include <QFont>
#include <QString>
#include <cstddef>
#include <string>

namespace mfc_internal
{

struct Window;

QString qs(const char* utf8);
std::string us(const QString& s);
// Copies a text into a caller's buffer of `max` bytes, cut to fit and ended with a zero;
// returns the bytes copied (0 without a buffer).
size_t copyText(const std::string& text, char* out, size_t max);
size_t copyText(const QString& text, char* out, size_t max);
// A control's text with its "&" mnemonic markers taken out ("&&" is one "&").
QString mnemonicText(const std::string& text, bool noPrefix);
// The faces the programs name, mapped to installed metric-compatible families, at the
// platform's 96 logical pixels per inch.
QFont dialogFont(const char* face, int pointSize, int weight, bool italic);
// The window's font (WM_SETFONT) on its widget.
void applyFont(Window* w);

} // namespace mfc_internal
