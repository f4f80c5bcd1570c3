// Version blocks and dialog initialisation data.
#include "tools/rescomp/Rescomp_p.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"

#include <algorithm>
#include <cstring>

namespace rescomp::detail
{

// Reads one block and recurses into nested ones. The nesting is flattened: a string records the
// name of its innermost block and nothing of the outer ones. A value in BLOCK "040904B0" inside
// BLOCK "StringFileInfo" is stored with 040904B0.
void Parser::versionBlock(VersionRes& v, const std::string& block)
{
    expectBegin();
    while (!isEnd()) {
        if (isWord("BLOCK")) {
            next();
            std::string name = stringArg();
            versionBlock(v, name);
        } else if (isWord("VALUE")) {
            next();
            std::string key = stringArg();
            // The match is case-sensitive. The numbers go to one flat list, so 0x409, 1200 adds
            // two entries and later pairs follow them.
            if (key == "Translation") {
                while (accept(","))
                    v.translations.push_back((uint16_t)number());
            } else {
                std::string value;
                // Pieces after the key are joined without a separator, and numbers become decimal
                // text: "1.", 5 gives 1.5. A key with no pieces is still stored, with an empty
                // value.
                while (accept(",")) {
                    if (peek().kind == Tok::String)
                        value += next().text;
                    else
                        value += std::to_string(number());
                }
                // Values may end with an explicit \0 in the script; these are removed so that the
                // stored text has no trailing NUL.
                while (!value.empty() && value.back() == '\0')
                    value.pop_back();
                v.strings.push_back({ block, key, value });
            }
        } else {
            fail("expected BLOCK or VALUE");
        }
    }
    expectEnd();
}

// Reads the fixed fields in any order until a token matches none of them, then leaves the rest to
// versionBlock, whose outer level has the empty block name.
void Parser::version(const Name& name)
{
    VersionRes v;
    v.name = name;
    for (;;) {
        if (isWord("FILEVERSION") || isWord("PRODUCTVERSION")) {
            // Picked before next, because isWord looks at the current token.
            uint16_t* dst = isWord("FILEVERSION") ? v.fileVersion : v.productVersion;
            next();
            for (int i = 0; i < 4; ++i) {
                dst[i] = (uint16_t)number();
                // Fewer than four parts are accepted: 1, 2 sets the first two and leaves the
                // others as they were.
                if (i < 3 && !accept(","))
                    break;
            }
        } else if (isWord("FILEFLAGSMASK")) {
            next();
            v.mask = (uint32_t)expr();
        } else if (isWord("FILEFLAGS")) {
            next();
            v.flags = (uint32_t)expr();
        } else if (isWord("FILEOS")) {
            next();
            v.os = (uint32_t)expr();
        } else if (isWord("FILETYPE")) {
            next();
            v.type = (uint32_t)expr();
        } else if (isWord("FILESUBTYPE")) {
            next();
            v.subtype = (uint32_t)expr();
        } else {
            break;
        }
    }
    versionBlock(v, "");
    script_.versions.push_back(std::move(v));
}

// Works in two passes: tokens are flattened into bytes, then records are decoded, since a record
// need not line up with tokens. The numbers 101, 0x403, 4, 0, 0x6261, 0x0063 give control 101 the
// string abc.
void Parser::dlgInit(const Name& name)
{
    skipLoadOptions();
    std::vector<unsigned char> bytes;
    expectBegin();
    while (!isEnd()) {
        if (peek().kind == Tok::String) {
            std::string s = next().text;
            bytes.insert(bytes.end(), s.begin(), s.end());
        } else {
            // A number takes two bytes, low byte first, and loses anything above 16 bits.
            int v = number();
            bytes.push_back((unsigned char)(v & 0xFF));
            bytes.push_back((unsigned char)((v >> 8) & 0xFF));
        }
        accept(",");
    }
    expectEnd();
    // Records: WORD control, WORD message, DWORD length, bytes (with the NUL); 0 ends.
    size_t i = 0;
    // Needs two bytes at the position, so the size checks in the loop come before the reads.
    auto word = [&](size_t at) { return (uint32_t)(bytes[at] | (bytes[at + 1] << 8)); };
    while (i + 2 <= bytes.size()) {
        uint32_t ctl = word(i);
        if (ctl == 0)
            break;
        if (i + 8 > bytes.size())
            fail("truncated DLGINIT record");
        uint32_t msg = word(i + 2);
        uint32_t len = word(i + 4) | (word(i + 6) << 16);
        i += 8;
        // len comes from the data itself, so it is checked against the size before the text is
        // copied.
        if (i + len > bytes.size())
            fail("truncated DLGINIT string");
        std::string text((const char*)bytes.data() + i, len);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        // Done before the message test, so that continue goes on with the next record instead of
        // decoding this text as one.
        i += len;
        // 0x0403 and 0x0401 are the 16-bit CB_ADDSTRING and LB_ADDSTRING the format keeps.
        // Any other record holds a hosted control's saved state, which nothing reads.
        uint32_t m;
        if (msg == 0x0403 || msg == CB_ADDSTRING)
            m = CB_ADDSTRING;
        else if (msg == 0x0401 || msg == LB_ADDSTRING)
            m = LB_ADDSTRING;
        else
            continue;
        // The control id is sign-extended: 0xFFFF becomes -1.
        script_.dlgInit.push_back({ name.id, (int32_t)(int16_t)ctl, m, text });
    }
}

} // namespace rescomp::detail
