/*
 * Saves and restores the collection classes through a CArchive. The templates write a count
 * followed by the elements, and on loading read that many back; the Serialize methods pick the
 * element type, which fixes the stored width. Pointer collections refuse to be stored. Elements of
 * type CObject* go through the archive's object tracking, so loaded pointers may be shared,
 * whereas LoadOwned insists on new objects.
 */
#include "platform/mfc/afxcoll.h"

#include "platform/mfc/afxarch.h"

#include <stdexcept>
#include <vector>

void mfc_internal::throwInvalidIndex()
{
    throw std::out_of_range("collection index out of range");
}

// IMPLEMENT_DYNAMIC gives a class run-time type information alone; IMPLEMENT_SERIAL also lets an
// archive create it by name, here with schema 0.
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_SERIAL(CUIntArray, CObject, 0)
IMPLEMENT_SERIAL(CPtrArray, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CPtrList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

namespace
{

// Arrays and lists: a count, then the elements (stored as T); read back after RemoveAll.
template <typename A, typename T> void serializeArray(CArchive& ar, A& a)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)a.GetSize());
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
            ar << (T)a[i];
    } else {
        DWORD_PTR n = ar.ReadCount();
        a.RemoveAll();
        // The array grows one element at a time, so a count larger than the data ends in an
        // archive exception and not in one huge allocation.
        for (DWORD_PTR i = 0; i < n; ++i) {
            T v;
            ar >> v;
            a.Add(v);
        }
    }
}

template <typename L, typename T> void serializeList(CArchive& ar, L& l)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)l.GetCount());
        for (POSITION p = l.GetHeadPosition(); p;)
            ar << l.GetNext(p);
    } else {
        // Loaded elements are added behind those the list already holds.
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            T v;
            ar >> v;
            l.AddTail(v);
        }
    }
}

// Maps: a count, then key and value pairs.
template <typename M, typename K, typename V> void serializeMap(CArchive& ar, M& m)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)m.GetCount());
        for (auto& [k, v] : m.map())
            ar << k << v;
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            K k;
            V v;
            ar >> k >> v;
            // A key that is already in the map gets the loaded value; other existing entries stay.
            m.SetAt(k, v);
        }
    }
}

} // namespace

void CByteArray::Serialize(CArchive& ar)
{
    serializeArray<CByteArray, BYTE>(ar, *this);
}
void CWordArray::Serialize(CArchive& ar)
{
    serializeArray<CWordArray, WORD>(ar, *this);
}
void CDWordArray::Serialize(CArchive& ar)
{
    serializeArray<CDWordArray, DWORD>(ar, *this);
}
void CUIntArray::Serialize(CArchive& ar)
{
    // Stored as DWORD, so the file holds 4 bytes per element whatever the size of UINT.
    serializeArray<CUIntArray, DWORD>(ar, *this);
}
void CPtrArray::Serialize(CArchive&)
{
    // An address means nothing in another run of the program, so untyped pointers can't be stored.
    AfxThrowNotSupportedException();
}
void CPtrList::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CObArray::Serialize(CArchive& ar)
{
    // An object that occurs twice is stored once and referred to by index the second time, so both
    // elements point to the same object after loading.
    serializeArray<CObArray, CObject*>(ar, *this);
}

void CStringArray::Serialize(CArchive& ar)
{
    serializeArray<CStringArray, CString>(ar, *this);
}

void CObList::Serialize(CArchive& ar)
{
    serializeList<CObList, CObject*>(ar, *this);
}

// Loads a list that will own its elements. ReadNewObject rejects nulls and repeated references, so
// no object can be deleted twice. The objects are gathered aside first: if one fails to load,
// those already read are deleted, the exception continues and this list is unchanged.
void CObList::LoadOwned(CArchive& ar, const CRuntimeClass* elementClass)
{
    DWORD_PTR n = ar.ReadCount();
    std::vector<CObject*> read;
    try {
        for (DWORD_PTR i = 0; i < n; ++i)
            read.push_back(ar.ReadNewObject(elementClass));
    } catch (...) {
        for (CObject* o : read)
            delete o;
        throw;
    }
    for (CObject* o : read)
        AddTail(o);
}

void CStringList::Serialize(CArchive& ar)
{
    serializeList<CStringList, CString>(ar, *this);
}

void CMapStringToString::Serialize(CArchive& ar)
{
    serializeMap<CMapStringToString, CString, CString>(ar, *this);
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    serializeMap<CMapStringToOb, CString, CObject*>(ar, *this);
}

void CMapWordToOb::Serialize(CArchive& ar)
{
    serializeMap<CMapWordToOb, WORD, CObject*>(ar, *this);
}
