#pragma once
// The audio-CD burner's playlist reading: the MP3 entries of an M3U or PLS file, and the
// extension of a path.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"

// The text after the last "." of the whole path, "" when there is none.
CString GetFileExtension(const CString& path);

// Whether a path names an MP3 or WAVE file by its extension, in any case.
bool IsAudioFileName(const CString& path);

// The MP3 and WAVE entries (extensions in any case) of an "m3u" or "pls" file (the same), after
// a UTF-8 byte-order mark if the file begins with one: lines
// end at CR LF, LF or CR; blank lines and M3U lines starting with "#" are passed over; a PLS
// entry is the text after the first "=" (the whole line without one); an entry that is not an
// absolute path is taken from the playlist's folder. `skipped` (when given) counts the entries
// that name other files (M3U lines, PLS "File" keys). A new array the caller deletes, or NULL
// for another extension or a file that cannot be read.
CStringArray* ReadPlaylist(const CString& path, int* skipped = nullptr);

// The entries as they stand in the file's bytes (for the fuzz target).
void ReadPlaylistText(
    const char* bytes, size_t size, bool pls, CStringArray& entries, int* skipped = nullptr);

// An entry of the playlist `playlist` as a local path: '\' separators become the local one,
// and a relative entry is joined to the playlist's folder. A path with a drive letter stays.
CString ResolvePlaylistEntry(const CString& playlist, const CString& entry);
