/*
 * Turns a password into a list of integers and back again. The seed and a masked length come
 * first, then up to seven fillers, then one word per byte. Each byte is masked with the sum of the
 * fillers and a key made from the two scrambled words before it, so the reader needs only the list
 * itself and no tick. Writer and reader share the helpers below, and changing one of their offsets
 * makes stored passwords unreadable.
 */
#include "labelapp/settings/PasswordScramble.h"

#include <cmath>
#include <cstdlib>

namespace zelvane
{
namespace
{

constexpr int64_t kLengthOffset = 0x2F1B;
constexpr int64_t kByteOffset = 0x51C7;
constexpr int64_t kFillerMask = 0x7;

int32_t RootOf(int64_t value, int64_t offset)
{
    return (int32_t)std::sqrt((double)(std::llabs(value) + offset));
}

size_t FillerCount(int32_t seed, size_t length)
{
    // Gives 0 to 7, also for a negative sum: seed 1000 and length 6 make 1006, which leaves 6.
    return (size_t)(((int64_t)seed + (int64_t)length) & kFillerMask);
}

int32_t ByteKey(const std::vector<int32_t>& words, size_t index)
{
    // The sum is taken in 64 bits, as two large words would overflow an int32_t. The index must be
    // at least 2.
    return RootOf((int64_t)words[index - 1] + (int64_t)words[index - 2], kByteOffset);
}

} // namespace

std::string CutAtCharacter(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::vector<int32_t> ScramblePassword(const std::string& password, uint32_t tick)
{
    const std::string text = CutAtCharacter(password, kMaxPasswordBytes);
    std::vector<int32_t> words;
    std::srand(tick);
    const int32_t seed = std::rand();
    words.push_back(seed);
    words.push_back((int32_t)text.size() ^ RootOf(seed, kLengthOffset));
    uint32_t charMask = 0;
    const size_t fillers = FillerCount(seed, text.size());
    for (size_t i = 0; i < fillers; ++i) {
        std::srand(tick + (uint32_t)words[words.size() - 2]);
        std::rand();
        const int32_t filler = std::rand();
        words.push_back(filler);
        charMask += (uint32_t)filler;
    }
    for (char c : text) {
        const size_t index = words.size();
        words.push_back((int32_t)(signed char)c ^ (int32_t)charMask ^ ByteKey(words, index));
    }
    return words;
}

std::string UnscramblePassword(const std::vector<int32_t>& words)
{
    if (words.size() < 2 || words.size() > kMaxPasswordWords)
        return {};
    const int32_t seed = words[0];
    const int32_t length = words[1] ^ RootOf(seed, kLengthOffset);
    if (length < 0 || (size_t)length > kMaxPasswordBytes)
        return {};
    const size_t fillers = FillerCount(seed, (size_t)length);
    if (2 + fillers + (size_t)length != words.size())
        return {};
    uint32_t charMask = 0;
    for (size_t i = 0; i < fillers; ++i)
        charMask += (uint32_t)words[2 + i];
    std::string text;
    // The cast keeps the low byte, which drops the sign bits a byte above 0x7F brought in.
    for (size_t index = 2 + fillers; index < words.size(); ++index)
        text += (char)(words[index] ^ (int32_t)charMask ^ ByteKey(words, index));
    return text;
}

} // namespace zelvane
