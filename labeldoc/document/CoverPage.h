#pragma once
// One face of the disc package: its drawing objects in z-order (head drawn first), the
// selection, the background and the size of its stock's label.
#include "labeldoc/objects/BaseObject.h"
#include "platform/mfc/afxcoll.h"

class CCoverPage : public CObject
{
public:
    CCoverPage() = default;
    ~CCoverPage() override;

    // Deletes the background and every object; white background. m_layoutLoad stays.
    void Clear();
    // Makes the object the background (taking it out of the object and selection lists).
    void SetBackgroundImage(CBaseObject* image);
    // Removes the object from both lists without deleting it; false when it is not here.
    bool Detach(CBaseObject* object);

    CObList m_objects; // owned
    CObList m_selection; // a subset of m_objects in selection order
    CObList m_layoutLoad; // objects of a layout file while it is applied
    CBaseObject* m_pBackground = nullptr; // owned
    COLORREF m_crBackground = RGB(255, 255, 255);
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Deletes every object of the list and empties it.
void DeleteObjects(CObList& list);
