/*
 * Finds the version section of an ELF module by reading the file directly and serves its text
 * pairs through the Windows version calls. readResource checks the ELF header and hands on to
 * findSection for the file's class, then buildBlock turns the raw pairs into binary records.
 * GetFileVersionInfoSize and GetFileVersionInfo each run that whole path, with nothing cached
 * between them. VerQueryValue touches no file: it walks a block that GetFileVersionInfo has
 * filled, so that call must come first.
 */
#include "platform/win/Version.h"

#include "platform/win/Error.h"
#include "platform/win/Module.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <string>
#include <strings.h>
#include <vector>

namespace
{

constexpr size_t kMaxResource = 64 * 1024;
constexpr char kMagic[4] = { 'S', 'V', 'I', '1' };

bool readAt(std::ifstream& in, uint64_t offset, void* data, size_t size)
{
    // An earlier read past the end leaves failbit set, and seekg does nothing while it is set.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return in.good();
}

template <class Ehdr, class Shdr>
bool findSection(std::ifstream& in, const Ehdr& eh, uint64_t fileSize, std::string& out)
{
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shnum > 4096 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    // Subtracting from fileSize, once e_shoff is known to lie inside the file, avoids an offset +
    // size sum that could wrap around. The checks on the section bodies below use the same form.
    if (eh.e_shoff > fileSize || uint64_t(eh.e_shnum) * sizeof(Shdr) > fileSize - eh.e_shoff)
        return false;
    std::vector<Shdr> sections(eh.e_shnum);
    if (!readAt(in, eh.e_shoff, sections.data(), sections.size() * sizeof(Shdr)))
        return false;
    const Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset
        || names.sh_size > (1u << 20))
        return false;
    std::string table(names.sh_size, '\0');
    if (!readAt(in, names.sh_offset, table.data(), table.size()))
        return false;
    for (const Shdr& s : sections) {
        // The string's own terminator ends the last name even when the table in the file lacks a
        // final zero, so strcmp stays inside the buffer.
        if (s.sh_name >= table.size() || std::strcmp(table.c_str() + s.sh_name, SUITE_VERSION_SECTION) != 0)
            continue;
        // SHT_NOBITS sections occupy no bytes in the file, so there is nothing to read. A match
        // that fails here ends the search.
        if (s.sh_type == SHT_NOBITS || s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset
            || s.sh_size > kMaxResource)
            return false;
        out.assign(s.sh_size, '\0');
        return readAt(in, s.sh_offset, out.data(), out.size());
    }
    return false;
}

// The raw pairs of the module's version section; false when there is none.
bool readResource(LPCSTR fileName, std::string& raw)
{
    std::string path = platform::resolveModulePath(fileName ? fileName : "");
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in)
        return false;
    in.seekg(0, std::ios::end);
    uint64_t fileSize = static_cast<uint64_t>(in.tellg());
    unsigned char ident[EI_NIDENT];
    // Headers are copied straight into the host's structures, so only little-endian files are
    // accepted. The size floor is that of the 64-bit header, which also covers the smaller 32-bit
    // one.
    if (fileSize < sizeof(Elf64_Ehdr) || !readAt(in, 0, ident, sizeof ident)
        || std::memcmp(ident, ELFMAG, SELFMAG) || ident[EI_DATA] != ELFDATA2LSB)
        return false;
    if (ident[EI_CLASS] == ELFCLASS64) {
        Elf64_Ehdr eh;
        return readAt(in, 0, &eh, sizeof eh) && findSection<Elf64_Ehdr, Elf64_Shdr>(in, eh, fileSize, raw);
    }
    if (ident[EI_CLASS] == ELFCLASS32) {
        Elf32_Ehdr eh;
        return readAt(in, 0, &eh, sizeof eh) && findSection<Elf32_Ehdr, Elf32_Shdr>(in, eh, fileSize, raw);
    }
    return false;
}

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The block handed to callers: magic, then records {key length, value length, key with
// its zero, padding to 4, value, padding to 4}. Translation values are converted to
// binary WORD pairs.
std::string buildBlock(const std::string& raw)
{
    std::string block(kMagic, sizeof kMagic);
    size_t pos = 0;
    // An empty key or a missing terminator ends the list; the pairs gathered up to there are kept.
    while (pos < raw.size()) {
        size_t keyEnd = raw.find('\0', pos);
        if (keyEnd == std::string::npos || keyEnd == pos)
            break;
        size_t valueEnd = raw.find('\0', keyEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        std::string key = raw.substr(pos, keyEnd - pos);
        std::string value = raw.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        pos = valueEnd + 1;

        std::string bytes;
        if (strcasecmp(key.c_str(), "\\VarFileInfo\\Translation") == 0) {
            size_t i = 0;
            while (i < value.size()) {
                while (i < value.size() && value[i] == ' ')
                    ++i;
                size_t end = value.find(' ', i);
                std::string pair = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
                // The index moves on before the check, so a malformed pair is skipped and not read
                // again forever.
                i = end == std::string::npos ? value.size() : end;
                if (pair.size() != 8 || pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    continue;
                // Eight hex digits fit in 32 bits, so stoul cannot throw here. 040904B0 splits
                // into language 0x0409 and code page 0x04B0.
                unsigned long v = std::stoul(pair, nullptr, 16);
                uint16_t lang = static_cast<uint16_t>(v >> 16), codePage = static_cast<uint16_t>(v);
                bytes.append(reinterpret_cast<const char*>(&lang), 2);
                bytes.append(reinterpret_cast<const char*>(&codePage), 2);
            }
        } else {
            bytes = value;
            bytes.push_back('\0');
        }
        put32(block, static_cast<uint32_t>(key.size() + 1));
        put32(block, static_cast<uint32_t>(bytes.size()));
        block += key;
        block.push_back('\0');
        // Rounds up to a multiple of 4. A 24-character key takes 25 bytes with its zero and is
        // padded to 28.
        block.resize((block.size() + 3) & ~size_t(3), '\0');
        block += bytes;
        block.resize((block.size() + 3) & ~size_t(3), '\0');
    }
    put32(block, 0);
    return block;
}

} // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::string raw;
    if (!readResource(fileName, raw)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(buildBlock(raw).size());
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD /*handle*/, DWORD length, LPVOID data)
{
    std::string raw;
    if (!data || !readResource(fileName, raw)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string block = buildBlock(raw);
    // A buffer larger than the block is accepted, and its bytes past the block stay untouched.
    if (length < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

// The result points into the caller's block and is valid only as long as that buffer. When nothing
// matches, *buffer and *length keep their old contents.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || std::memcmp(block, kMagic, sizeof kMagic) != 0)
        return FALSE;
    const unsigned char* p = static_cast<const unsigned char*>(block) + sizeof kMagic;
    // Records were laid out by buildBlock; the block ends with a zero key length.
    for (;;) {
        uint32_t keyLength = get32(p);
        if (keyLength == 0)
            return FALSE;
        uint32_t valueLength = get32(p + 4);
        const char* key = reinterpret_cast<const char*>(p + 8);
        // Repeats buildBlock's rounding: a keyLength of 25 puts the value 28 bytes after the start
        // of the key. The padding must change in both places together.
        const unsigned char* value = p + 8 + ((keyLength + 3) & ~3u);
        if (strcasecmp(key, subBlock) == 0) {
            *buffer = const_cast<unsigned char*>(value);
            if (length)
                *length = valueLength;
            return TRUE;
        }
        p = value + ((valueLength + 3) & ~3u);
    }
}
