#pragma once
// A Windows metafile picture held as an enhanced metafile, with the placeable header it was
// read with (all zero for a file without one).
#include "platform/mfc/afxfile.h"
#include "platform/mfc/gdi/metafile/Metafile.h"

class CMetaFilePicture : public CMetaFileDC
{
public:
    static constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

    CMetaFilePicture();
    ~CMetaFilePicture() override;
    CMetaFilePicture(const CMetaFilePicture&) = delete;
    CMetaFilePicture& operator=(const CMetaFilePicture&) = delete;

    BOOL LoadFile(LPCTSTR path);
    // A Windows metafile, with or without a placeable header, from the file's start.
    BOOL Read(CFile& file);
    // Plays the picture into rc (logical units of dc); FALSE without a picture.
    BOOL Play(CDC* dc, RECT rc, int alignment) const;
    // Anchors the natural size in rc (modes 1 to 9), stretches (0, 10, above 11) or fits it
    // keeping the aspect ratio (11).
    static void AlignRect(RECT& rc, SIZE natural, int mode);

    // The placeable box and units per inch.
    RECT Box() const;
    int UnitsPerInch() const;

    // Takes the picture (owned from then on); the header as given.
    void Attach(HENHMETAFILE emf, const BYTE header[24]);
    void Clear();

    BYTE m_header[24] {};
    HENHMETAFILE m_hEmf = nullptr;
};
