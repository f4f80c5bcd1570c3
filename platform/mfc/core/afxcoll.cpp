#include "platform/mfc/afxcoll.h"

#include "platform/mfc/afxarch.h"

#include <stdexcept>

void mfc_internal::throwInvalidIndex()
{
    throw std::out_of_range("collection index out of range");
}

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
template <typename A, typename T> void serializeNumbers(CArchive& ar, A& a)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)a.GetSize());
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
            ar << (T)a[i];
    } else {
        DWORD_PTR n = ar.ReadCount();
        a.RemoveAll();
        for (DWORD_PTR i = 0; i < n; ++i) {
            T v;
            ar >> v;
            a.Add(v);
        }
    }
}
} // namespace

void CByteArray::Serialize(CArchive& ar)
{
    serializeNumbers<CByteArray, BYTE>(ar, *this);
}
void CWordArray::Serialize(CArchive& ar)
{
    serializeNumbers<CWordArray, WORD>(ar, *this);
}
void CDWordArray::Serialize(CArchive& ar)
{
    serializeNumbers<CDWordArray, DWORD>(ar, *this);
}
void CUIntArray::Serialize(CArchive& ar)
{
    serializeNumbers<CUIntArray, DWORD>(ar, *this);
}
void CPtrArray::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}
void CPtrList::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetSize());
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ar << GetAt(i);
    } else {
        DWORD_PTR n = ar.ReadCount();
        RemoveAll();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CObject* o;
            ar >> o;
            Add(o);
        }
    }
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetSize());
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ar << ElementAt(i);
    } else {
        DWORD_PTR n = ar.ReadCount();
        RemoveAll();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            Add(s);
        }
    }
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetCount());
        for (POSITION p = GetHeadPosition(); p;)
            ar << GetNext(p);
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CObject* o;
            ar >> o;
            AddTail(o);
        }
    }
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetCount());
        for (POSITION p = GetHeadPosition(); p;)
            ar << GetNext(p);
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            AddTail(s);
        }
    }
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetCount());
        for (auto& [k, v] : map())
            ar << k << v;
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CString k, v;
            ar >> k >> v;
            SetAt(k, v);
        }
    }
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetCount());
        for (auto& [k, v] : map())
            ar << k << v;
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            CString k;
            CObject* v;
            ar >> k >> v;
            SetAt(k, v);
        }
    }
}

void CMapWordToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD_PTR)GetCount());
        for (auto& [k, v] : map())
            ar << k << v;
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            WORD k;
            CObject* v;
            ar >> k >> v;
            SetAt(k, v);
        }
    }
}
