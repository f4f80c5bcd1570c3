#pragma once
// An audio CD burnt for a test as the audio burner burns one: the writer control records the
// WAVE or MP3 files, in order, onto a simulated CD-R whose disc lives in an image file. The
// image stays when the call returns, held by no drive, so a program started with
// CDSUITE_ASPI=sim:<image> finds the disc in its drive.
#include <string>
#include <vector>

namespace testing_support
{

// True when the write completed; otherwise `error` says what the writer reported.
bool BurnAudioDisc(const std::string& image, const std::vector<std::string>& tracks, std::string* error);

} // namespace testing_support
