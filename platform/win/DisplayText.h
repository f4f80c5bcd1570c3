#pragma once
// Text for a person to read in a box or a report: over-long names are shortened in the middle
// ("/music/first part…last part.mp3") and the whole is held to what a box can show, so a name
// of megabytes (a playlist entry, a server's reply) neither freezes the window nor hides the
// rest of the message. UTF-8 is cut only between characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform
{

// Longest word (a run without blanks or line breaks), line and text kept whole, in characters,
// and the most lines shown.
constexpr size_t kDisplayWordChars = 260;
constexpr size_t kDisplayLineChars = 400;
constexpr size_t kDisplayLines = 60;

// `text` with its middle replaced by "…" when it has more than `maxChars` characters; the
// characters kept are split between its start and its end.
std::string ShortenMiddle(std::string_view text, size_t maxChars);

// `text` as a box shows it: each word past kDisplayWordChars and each line past
// kDisplayLineChars shortened in the middle, and the lines after the first kDisplayLines left
// out for one line "…". Short text comes back unchanged. Linear in the part it reads.
std::string BoundDisplayText(std::string_view text);

} // namespace platform
