#include "labeldoc/document/ObjectList.h"

#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/VectorImage.h"

namespace
{
// The classes files name are created by name only: naming them here links their
// registrations into every program that reads files.
[[gnu::used]] const CRuntimeClass* const kStoredClasses[]
    = { RUNTIME_CLASS(CBaseObject), RUNTIME_CLASS(CShape), RUNTIME_CLASS(CText), RUNTIME_CLASS(CCirText),
          RUNTIME_CLASS(CImage), RUNTIME_CLASS(CVectorImage) };
} // namespace

void WriteObjectList(CArchive& ar, const CObList& list)
{
    ar.WriteCount(DWORD_PTR(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ar.WriteObject(list.GetNext(pos));
}

void ReadObjectList(CArchive& ar, CObList& list)
{
    // No room is taken by the count: a list longer than the data ends at its end. Every
    // element is a new drawing object: no null, nothing read before (on any page).
    for (DWORD_PTR n = ar.ReadCount(); n > 0; --n)
        list.AddTail(ar.ReadNewObject(RUNTIME_CLASS(CBaseObject)));
}
