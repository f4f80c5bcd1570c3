#pragma once
// Numbers in texts read the C library's way, without its undefined overflow: optional blanks,
// a sign and digits; values past the type's range are clamped; no digits give 0.

// A decimal int.
int DecimalPrefix(const char* text);
// A hexadecimal number (an optional "0x"), kept to its low 32 bits; `found` tells whether the
// text started with one.
unsigned HexPrefix(const char* text, bool* found = nullptr);
