#include "labelapp/propbar/EditTarget.h"

namespace
{
CPropEditTarget* g_override = nullptr;
}

void SetEditTargetOverride(CPropEditTarget* target)
{
    g_override = target;
}

CPropEditTarget* ActiveEditTarget()
{
    return g_override;
}

bool IsObjectOfPage(const CCoverPage* page, const CBaseObject* object)
{
    if (!page || !object)
        return false;
    if (page->m_pBackground == object)
        return true;
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;)
        if (page->m_objects.GetNext(pos) == object)
            return true;
    return false;
}
