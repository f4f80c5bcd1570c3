#pragma once
// The proxy password as stored in the settings: a sequence of integers that changes at every
// save (a random seed, the scrambled length, random fillers, one word per byte).
#include <cstdint>
#include <string>
#include <vector>

namespace zelvane
{

constexpr size_t kMaxPasswordBytes = 79;
constexpr size_t kMaxPasswordWords = 255;

// The longest start of the text within maxBytes that ends between UTF-8 characters.
std::string CutAtCharacter(const std::string& text, size_t maxBytes);

// `tick` seeds the random generator (the tick count at the save). A longer password keeps
// its first kMaxPasswordBytes bytes of whole characters.
std::vector<int32_t> ScramblePassword(const std::string& password, uint32_t tick);
// The password, or "" when the words do not form a well-made sequence (fewer than 2 or more
// than 255 words, a length outside 0..79, or a word count that does not match).
std::string UnscramblePassword(const std::vector<int32_t>& words);

} // namespace zelvane
