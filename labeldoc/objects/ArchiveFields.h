#pragma once
// Fields of stored drawing objects, read with their limits: a value outside them fails the
// load (CArchiveException::generic) instead of reaching the drawing code.
#include "platform/mfc/afxarch.h"
#include "platform/mfc/gdi/WinGdi.h"

[[noreturn]] void RejectStoredValue();

int ReadBounded(CArchive& ar, int low, int high);
// A coordinate or size within kMaxCoordinate of 0.
int ReadCoordinate(CArchive& ar);
// Any non-zero value reads as TRUE.
BOOL ReadFlag(CArchive& ar);
double ReadFiniteDouble(CArchive& ar, double limit);
// Bytes a loading archive has left (the archive reads its file unbuffered).
ULONGLONG ArchiveBytesLeft(CArchive& ar);
// Reads count bytes, failing the load first when the archive holds fewer.
void ReadExactly(CArchive& ar, void* buffer, ULONGLONG count);

// The 60-byte LOGFONT record; the face name always ends within its 32 bytes.
void ReadLogFont(CArchive& ar, LOGFONT& font);
void WriteLogFont(CArchive& ar, const LOGFONT& font);

// Texts are written as UTF-8. Read: bytes that are not UTF-8 are Windows-1252 (the archive
// turns the wide form, 0xFF 0xFFFE and UTF-16 units, into UTF-8 itself).
void ReadText(CArchive& ar, CString& text);
void WriteText(CArchive& ar, const CString& text);
// The conversion of a byte string read from a file.
std::string TextFromFile(const std::string& bytes);
