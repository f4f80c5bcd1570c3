#pragma once
// The audio-CD burner's playlist reading: the MP3 entries of an M3U or PLS file, and the
// extension of a path.
#include "platform/mfc/afx.h"

// The text after the last "." of the whole path, "" when there is none.
CString GetFileExtension(const CString& path);

// The ".mp3" entries of an "m3u" or "pls" file (extension compared exactly), as they stand:
// lines end at "\r\n" and text after the last one is not read; an M3U ends at its first empty
// line; a PLS entry is the text after the first "=". A new array the caller deletes, or NULL
// for another extension or a file that cannot be read.
CStringArray* ReadPlaylist(const CString& path);

// The same over the file's bytes (for the fuzz target).
void ReadPlaylistText(const char* bytes, size_t size, bool pls, CStringArray& entries);
