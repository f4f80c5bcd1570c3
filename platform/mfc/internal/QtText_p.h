#pragma once
// Inside the window layer: texts and fonts between the layer (UTF-8, "&" mnemonics, face
// names of the original platform) and Qt.
#include <QFont>
#include <QString>
#include <string>

namespace mfc_internal
{

struct Window;

QString qs(const char* utf8);
std::string us(const QString& s);
// A control's text with its "&" mnemonic markers taken out ("&&" is one "&").
QString mnemonicText(const std::string& text, bool noPrefix);
// The faces the programs name, mapped to installed metric-compatible families, at the
// platform's 96 logical pixels per inch.
QFont dialogFont(const char* face, int pointSize, int weight, bool italic);
// The window's font (WM_SETFONT) on its widget.
void applyFont(Window* w);

} // namespace mfc_internal
