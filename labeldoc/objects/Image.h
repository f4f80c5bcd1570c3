#pragma once
// A raster picture on a page, or a page's background: the picture itself (it is a
// CRasterImage) with its opacity and the keep-aspect flag of handle resizing.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/objects/BaseObject.h"

class CImage : public CBaseObject, public CRasterImage
{
    DECLARE_SERIAL(CImage)
public:
    CImage();
    // Placed on a rectangle; an empty one leaves the size to the first draw (-1 x -1).
    explicit CImage(const RECT& r);
    // Placed at a point, sized by the first draw.
    explicit CImage(POINT point);

    // Loads by the path's extension (bmp gif jpg jpeg png ico tif tiff tga pcx wmf, any case);
    // FALSE, with the object unchanged, for another extension or a file that does not load.
    BOOL LoadFile(LPCTSTR path);
    // After LoadFile: why it refused the file (a sentence), or what the user should know of a
    // file it took (one that ends early); empty when there is nothing to say. Not stored.
    const CString& LoadMessage() const { return m_strLoadMessage; }

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, int dx, int dy) override;
    BOOL HitTest(int x, int y) override;
    void RenderToDib(CDibBuffer* target, CDC* reference) override;

    // The picture's own size in page units at zoom 1 (through g_pRefDC).
    SIZE NaturalSize() const;
    // An unsized side (-1) takes the picture's natural size, so the object has its real box
    // before it is first drawn (the property bar shows it at once). Needs g_pRefDC; a side
    // already set stays.
    void TakeNaturalSize();
    // Its box in page units (left < right, bottom < top), when both sides are set.
    bool SizedBox(RECT* box) const;
    // Draws every pixel of its box as it is: nothing drawn before it shows through.
    bool HidesItsBox() const;

    int m_nTransparency = 0; // 0 (opaque) to 255
    BOOL m_bKeepAspect = TRUE;
    BOOL m_bPageBackground = FALSE;

private:
    CString m_strLoadMessage;
    void ReadAlphaPlane(CArchive& ar);
    // The stored record over the rebuilt picture, with what the pixels decide kept sound.
    void ApplyStoredRecord(const RasterImageInfo& stored);
};

// The text after the path's last '.', or "" when there is none.
CString GetFileExtension(const CString& path);
// The image format id of an extension (lower case), or -1.
int ImageFormatOfExtension(const CString& extension);

// TRUE when (x, y) (zoomed logical units) lies in the object's zoomed box.
BOOL PointInZoomedBox(const CBaseObject& object, int x, int y);
