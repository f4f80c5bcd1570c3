#pragma once
// Enhanced metafiles: pictures kept as EMF record bytes, made from EMF or Windows-metafile
// (WMF) bits and played into a rectangle of any device context (memory, window, printer).
// Playing uses memory contexts only, so pictures can be played on any thread.
#include "platform/mfc/gdi/AfxGdi.h"

SUITE_DECLARE_HANDLE(HENHMETAFILE);
SUITE_DECLARE_HANDLE(HMETAFILE);

typedef RECT RECTL;
typedef SIZE SIZEL;

#define ENHMETA_SIGNATURE 0x464D4520
#define ENHMETA_STOCK_OBJECT 0x80000000

// The first record of an enhanced metafile. Files may carry a shorter header (88 bytes,
// without the pixel-format and micrometre fields); the missing fields read as zero.
struct ENHMETAHEADER {
    DWORD iType; // 1
    DWORD nSize; // header size in bytes
    RECTL rclBounds; // device units of the reference device, inclusive
    RECTL rclFrame; // hundredths of a millimetre
    DWORD dSignature; // ENHMETA_SIGNATURE
    DWORD nVersion;
    DWORD nBytes; // the whole metafile
    DWORD nRecords;
    WORD nHandles; // object table size, slot 0 included
    WORD sReserved;
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice; // reference device, pixels
    SIZEL szlMillimeters; // reference device, millimetres
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
};
typedef ENHMETAHEADER* LPENHMETAHEADER;
static_assert(sizeof(ENHMETAHEADER) == 108, "file layout");

// How a Windows metafile is to be mapped: MM_ANISOTROPIC or MM_ISOTROPIC with positive
// extents (hundredths of a millimetre) give the picture that size; anything else, or no
// description, makes the picture as large as the reference device.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
typedef METAFILEPICT* LPMETAFILEPICT;

// A picture from Windows-metafile bits (the 18-byte header and its records, without a
// placeable header). `ref` is the reference device (null: the screen). Null when the bits
// are not a Windows metafile.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* bits, HDC ref, const METAFILEPICT* pict);
// A picture from enhanced-metafile bits. Null unless they start with a sound header whose
// byte count the buffer holds.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits);
// The picture's bytes: their count with a null buffer, else the bytes copied (at most size).
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, LPBYTE out);
// The header: its size with a null buffer, else the bytes copied (at most size).
UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, LPENHMETAHEADER out);
// The metafile palette: its entry count with a null buffer, else the entries copied (at most
// count). GDI_ERROR for an unknown handle.
UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE emf, UINT count, PALETTEENTRY* out);
// Plays the picture so that its frame fills `rc` (logical units of hdc). The context's state
// is as before afterwards. FALSE for an unknown picture or context, a broken record or a
// picture too costly to play; what was drawn until then stays.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const RECT* rc);
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);

// The class library's metafile context, here only a base for classes that hold pictures:
// nothing records into it.
class CMetaFileDC : public CDC
{
public:
    CMetaFileDC() = default;
};
