#pragma once
// Text of the sheets people write, as CD-TEXT carries it. CD-TEXT is written in ISO 8859-1
// (character code 0, no double-byte text). A sheet's text that is valid UTF-8 is taken as
// UTF-8 (what editors save today) and converted; other text is taken as ISO 8859-1 bytes as
// they stand (what older programs write).
#include <cstddef>
#include <string>

// A byte-order mark (EF BB BF) at the start of `text`: its length (3), else 0.
size_t utf8BomLength(const char* text, size_t length);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF).
bool isUtf8(const std::string& text);

// `text` decoded from UTF-8 into ISO 8859-1 (a byte of no well-formed sequence as it stands).
// False when it holds characters ISO 8859-1 lacks: each is added to `misfits` (UTF-8) unless
// it is there already, and `latin1` holds the rest.
bool utf8ToLatin1(const std::string& text, std::string* latin1, std::string* misfits);

// A sheet's CD-TEXT string: converted from UTF-8 when it is UTF-8, else as it stands; false
// (with `misfits`) when it is UTF-8 holding characters ISO 8859-1 lacks.
bool sheetTextToCdText(const std::string& text, std::string* cdText, std::string* misfits);

// What a refusal says of such misfits: "holds characters CD-TEXT cannot hold: ..." and the
// character set CD-TEXT is written in.
std::string cdTextMisfitReason(const std::string& misfits);
