/*
 * Manages the lifetime of a page's objects: Clear and the destructor delete the background and the
 * listed objects, while Detach only unlinks, leaving the object to the caller.
 */
#include "labeldoc/document/CoverPage.h"

#include "labeldoc/objects/Image.h"

CCoverPage::~CCoverPage()
{
    Clear();
}

void DeleteObjects(CObList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

void CCoverPage::Clear()
{
    delete m_pBackground;
    m_pBackground = nullptr;
    m_crBackground = RGB(255, 255, 255);
    // The selection holds borrowed pointers, so it is emptied before the objects go.
    m_selection.RemoveAll();
    DeleteObjects(m_objects);
}

bool CCoverPage::Detach(CBaseObject* object)
{
    if (POSITION pos = m_selection.Find(object))
        m_selection.RemoveAt(pos);
    POSITION pos = m_objects.Find(object);
    if (!pos)
        return false;
    m_objects.RemoveAt(pos);
    return true;
}

void CCoverPage::SetBackgroundImage(CBaseObject* image)
{
    // Setting the current background again must not delete it.
    if (image == m_pBackground)
        return;
    delete m_pBackground;
    m_pBackground = nullptr;
    if (image) {
        // It leaves both lists first, or Clear would delete the image twice.
        Detach(image);
        image->m_bSelected = FALSE;
        if (auto* picture = dynamic_cast<CImage*>(image))
            picture->m_bPageBackground = TRUE;
    }
    m_pBackground = image;
}
