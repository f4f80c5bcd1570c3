#include "labelapp/view/PictureLinks.h"

CBaseObject* ImportPictureFile(LPCTSTR, const RECT&)
{
    return nullptr;
}

CBaseObject* LoadBackgroundPicture(LPCTSTR)
{
    return nullptr;
}

CBaseObject* PictureFromDib(const void*, size_t, POINT)
{
    return nullptr;
}

bool KeepsAspect(const CBaseObject*)
{
    return false;
}

bool IsImage(const CBaseObject* object)
{
    const CRuntimeClass* image = CRuntimeClass::FromName("CImage");
    return object && image && object->IsKindOf(image);
}
