#pragma once
// A one-line text on a circle round a centre: character by character along the arc, or
// straight with its baseline tangent to the circle. The box's place on the circle gives the
// angle and the radius at every drawing, hit test and outline.
#include "labeldoc/objects/BaseObject.h"

#include <string>
#include <vector>

class CCirText : public CBaseObject
{
    DECLARE_SERIAL(CCirText)
public:
    CCirText();
    CCirText(POINT centre, double radius, double angle, COLORREF colour, const CString& text, BOOL circular,
        BOOL inverse);
    void Serialize(CArchive& ar) override;

    void Draw(CDC* dc, int dx, int dy) override;
    void RenderToDib(CDibBuffer* target, CDC* reference) override { RenderByDrawing(target, reference); }
    BOOL IntersectsRect(const RECT& rect) override;
    int HitTestHandle(POINT point) override;
    BOOL HitTest(int x, int y) override;
    void DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles) override;
    int TrackerRects(CDC* dc, int dx, int dy, RECT out[4]) override;

    // Puts the box so that its centre lies at radius R, angle theta (degrees, 0 above the
    // centre, counter-clockwise) from the circle centre.
    void SetRadiusAngle(double radius, double angle);
    // Measures the expanded text at fontHeight (zoomed unless dc prints) into m_sizeText.
    SIZE GetTextExtent(int fontHeight, CDC* dc);

    COLORREF m_crColor = RGB(0, 0, 0);
    POINT m_ptZoomed { 0, 0 };
    CString m_strText;
    POINT m_ptCentre { 0, 0 };
    SIZE m_sizeText { 0, 0 };
    BOOL m_bCircular = TRUE;
    BOOL m_bInverse = FALSE;
    double m_cornerX[4] {};
    double m_cornerY[4] {};
    double m_dAngle = 0;
    double m_dRadius = 0;
    double m_dRadiusZoomed = 0;
    double m_dSpan = 0;
    LOGFONT m_lf;
    CRgn m_rgnHit;

private:
    // Zooms the box origin into m_ptZoomed and the centre in place (undone by the guard),
    // then works out angle, radius, span and corners from where the box centre lies.
    class ZoomedGeometry;
    void UpdateGeometry();
    // The straight text's box polygon, zoomed logical units.
    void BoxPolygon(POINT out[4]) const;
    POINT BoxCentre() const;
    // Characters are laid out on the arc only when the box centre is off the circle centre
    // and the text has a width.
    bool ArcLaidOut() const { return m_dCentreDistance >= 1 && m_sizeText.cx > 0; }
    void DrawOnArc(CDC* dc, const std::vector<std::string>& chars, LONG height);
    void PlaceCharacter(CDC* dc, const std::string& c, double x, double y, LONG height);
    void ResetHitRegion();
    // Straight text: the hit region becomes the turned box (circular text keeps its drawing's).
    void BoxCorners(double x[4], double y[4]) const;

    double m_dCentreDistance = 0;
};

// (x, y) turned counter-clockwise by phi degrees.
void Rotate(double x, double y, double phi, double& outX, double& outY);
// The characters of a UTF-8 text.
std::vector<std::string> SplitCharacters(const CString& text);
