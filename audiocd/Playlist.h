#pragma once
// The audio-CD burner's playlist reading: the MP3 entries of an M3U or PLS file, and the
// extension of a path.
#include "platform/mfc/afx.h"

// The text after the last "." of the whole path, "" when there is none.
CString GetFileExtension(const CString& path);

// The ".mp3" entries of an "m3u" or "pls" file (extension compared exactly): lines end at
// CR LF, LF or CR; an M3U ends at its first empty line; a PLS entry is the text after the
// first "="; an entry that is not an absolute path is taken from the playlist's folder. A new
// array the caller deletes, or NULL for another extension or a file that cannot be read.
CStringArray* ReadPlaylist(const CString& path);

// The entries as they stand in the file's bytes (for the fuzz target).
void ReadPlaylistText(const char* bytes, size_t size, bool pls, CStringArray& entries);

// An entry of the playlist `playlist` as a local path: '\' separators become the local one,
// and a relative entry is joined to the playlist's folder. A path with a drive letter and an
// M3U comment line stay.
CString ResolvePlaylistEntry(const CString& playlist, const CString& entry);
