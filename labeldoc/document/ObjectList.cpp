#include "labeldoc/document/ObjectList.h"

#include "labeldoc/objects/ArchiveFields.h"

void WriteObjectList(CArchive& ar, const CObList& list)
{
    ar.WriteCount(DWORD_PTR(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ar.WriteObject(list.GetNext(pos));
}

void ReadObjectList(CArchive& ar, CObList& list, ReadObjects& seen)
{
    // No room is taken by the count: a list longer than the data ends at its end.
    for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CBaseObject));
        if (!object || seen.count(object))
            RejectStoredValue();
        seen.insert(object);
        list.AddTail(object);
    }
}
