#pragma once
// The dates of an image's ISO 9660 file system. Debian's vcdxbuild (vcdimager 2.0.1) stamps
// the volume descriptor and every directory record with 1978-07-14 00:00:00, whatever its
// --create-time says; the imager gives its images the time of their making instead.
#include <ctime>
#include <string>

namespace outside
{

// Replaces that fixed stamp in the primary volume descriptor and in every directory record
// of a BIN image (2352-byte Mode 2 sectors from block 0) with `when` in local time, and
// completes the sectors it changes again (EDC and ECC). Dates of any other value are kept.
// False with a reason when the file cannot be read or written or its directories do not
// hold together; sectors are only written once all of them are known.
bool RestampIsoDates(const std::string& binPath, std::time_t when, std::string* error);

} // namespace outside
