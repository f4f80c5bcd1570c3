#pragma once
// Play length of a media file (an MPEG movie of the S/VCD burner's list) over libavformat.

// 0 and the length in seconds in *seconds; otherwise a non-zero status (a negative
// libavformat error code) with *seconds left as it was, so a caller's default stays.
int GetMpegDuration(const char* path, double* seconds);
