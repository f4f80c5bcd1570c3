/*
 * Provides growable arrays, linked lists and ordered maps, first as templates in mfc_internal and
 * then as named and typed classes. The three Impl bases hold the storage and the index rules; the
 * public classes join one of them with CObject, and the CTypedPtr wrappers on top only add casts.
 * An index that an array method cannot accept, or a null position where an element is needed, ends
 * in throwInvalidIndex. A list POSITION is the node itself, while a map POSITION is a separate
 * cursor owned by the map; in both, null marks the end of a walk. Containers of pointers delete
 * their own nodes on removal, not the objects pointed to.
 */
#pragma once
// The class library's collections: arrays, lists and maps, plain and as templates.
#include "platform/mfc/afxobj.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// Empty base of list nodes and map cursors, so either converts to POSITION and is cast back with
// static_cast. It carries no tag, so a position handed to the wrong container is not detected.
struct __POSITION {
};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)

namespace mfc_internal
{

// Must not return: check() and checkNode() go straight on to use the value they have just refused.
[[noreturn]] void throwInvalidIndex();

// Growable array with the class library's index rules (SetAtGrow, InsertAt, RemoveAt).
template <typename T, typename ARG = const T&> class ArrayImpl
{
public:
    INT_PTR GetSize() const { return (INT_PTR)v_.size(); }
    INT_PTR GetCount() const { return (INT_PTR)v_.size(); }
    // The cast to a signed type comes before the subtraction, so an empty array gives -1 and a
    // loop "i <= GetUpperBound()" runs zero times.
    INT_PTR GetUpperBound() const { return (INT_PTR)v_.size() - 1; }
    BOOL IsEmpty() const { return v_.empty(); }
    // A negative size counts as 0, and growBy has no effect because the vector chooses its own
    // capacity. Added elements are T(), which is zero for numbers and null for pointers.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        v_.resize((size_t)std::max<INT_PTR>(newSize, 0), T());
    }
    void FreeExtra() { v_.shrink_to_fit(); }
    void RemoveAll() { v_.clear(); }
    // Returns a copy, unlike ElementAt and operator[], whose references are invalidated when the
    // vector reallocates.
    T GetAt(INT_PTR i) const { return v_.at(check(i)); }
    void SetAt(INT_PTR i, ARG e) { v_.at(check(i)) = e; }
    T& ElementAt(INT_PTR i) { return v_.at(check(i)); }
    const T& ElementAt(INT_PTR i) const { return v_.at(check(i)); }
    T& operator[](INT_PTR i) { return ElementAt(i); }
    const T& operator[](INT_PTR i) const { return ElementAt(i); }
    // Null for an empty array. Otherwise the pointer holds only until an operation reallocates the
    // vector, such as Add or FreeExtra.
    T* GetData() { return v_.empty() ? nullptr : v_.data(); }
    const T* GetData() const { return v_.empty() ? nullptr : v_.data(); }
    void SetAtGrow(INT_PTR i, ARG e)
    {
        if (i < 0)
            throwInvalidIndex();
        // Fills the gap with T(): with 2 elements, SetAtGrow(4, e) resizes to 5, leaves indexes 2
        // and 3 at their default and stores e at 4.
        if ((size_t)i >= v_.size())
            v_.resize((size_t)i + 1, T());
        v_[(size_t)i] = e;
    }
    INT_PTR Add(ARG e)
    {
        v_.push_back(e);
        return (INT_PTR)v_.size() - 1;
    }
    // Returns the index of the first appended element, which is the old size: appending 2 elements
    // to 3 gives 3.
    INT_PTR Append(const ArrayImpl& other)
    {
        INT_PTR start = GetSize();
        v_.insert(v_.end(), other.v_.begin(), other.v_.end());
        return start;
    }
    void Copy(const ArrayImpl& other) { v_ = other.v_; }
    void InsertAt(INT_PTR i, ARG e, INT_PTR count = 1)
    {
        if (i < 0 || count < 0)
            throwInvalidIndex();
        // An index past the end first pads with T(): with 3 elements, InsertAt(5, e) resizes to 5
        // and then inserts, giving size 6. An index equal to the size needs no padding and simply
        // appends.
        if ((size_t)i > v_.size())
            v_.resize((size_t)i, T());
        v_.insert(v_.begin() + i, (size_t)count, e);
    }
    void InsertAt(INT_PTR start, const ArrayImpl* other)
    {
        if (start < 0)
            throwInvalidIndex();
        if ((size_t)start > v_.size())
            v_.resize((size_t)start, T());
        v_.insert(v_.begin() + start, other->v_.begin(), other->v_.end());
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        // The range may end exactly at the size: with 5 elements, RemoveAt(3, 2) passes because 5
        // > 5 is false, while RemoveAt(4, 2) throws.
        if (i < 0 || count < 0 || (size_t)(i + count) > v_.size())
            throwInvalidIndex();
        v_.erase(v_.begin() + i, v_.begin() + i + count);
    }
    // Direct access to the storage, without the index checks of the methods above.
    std::vector<T>& vector() { return v_; }
    const std::vector<T>& vector() const { return v_; }

private:
    // Tests for negative values before the cast, since -1 as size_t would be a huge number. The
    // accessors go through here, so a bad index reaches throwInvalidIndex before at() could raise
    // its own exception.
    size_t check(INT_PTR i) const
    {
        if (i < 0 || (size_t)i >= v_.size())
            throwInvalidIndex();
        return (size_t)i;
    }
    std::vector<T> v_;
};

// Doubly linked list; POSITION is a node.
template <typename T, typename ARG = const T&> class ListImpl
{
    struct Node : __POSITION {
        Node* next = nullptr;
        Node* prev = nullptr;
        T data;
    };

public:
    ListImpl() = default;
    // The list owns its nodes through raw pointers, so a member-wise copy would make two lists
    // delete the same nodes.
    ListImpl(const ListImpl&) = delete;
    ListImpl& operator=(const ListImpl&) = delete;
    ~ListImpl() { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    // On an empty list head_ is null, so checkNode throws instead of returning a reference to
    // nothing. GetTail and the two Remove methods behave the same way.
    T& GetHead() { return checkNode(head_)->data; }
    const T& GetHead() const { return checkNode(head_)->data; }
    T& GetTail() { return checkNode(tail_)->data; }
    const T& GetTail() const { return checkNode(tail_)->data; }
    T RemoveHead()
    {
        Node* n = checkNode(head_);
        // The value is copied out first because unlink deletes the node.
        T v = n->data;
        unlink(n);
        return v;
    }
    T RemoveTail()
    {
        Node* n = checkNode(tail_);
        T v = n->data;
        unlink(n);
        return v;
    }
    // On an empty list head_ is null, which InsertBefore takes to mean "at the head", so no
    // special case is needed. AddTail relies on InsertAfter in the same way.
    POSITION AddHead(ARG e) { return InsertBefore(head_, e); }
    POSITION AddTail(ARG e) { return InsertAfter(tail_, e); }
    void AddHead(const ListImpl* other)
    {
        // Walks the other list backwards so that its order survives: putting [1, 2] before [3]
        // adds 2, then 1, and gives [1, 2, 3].
        for (Node* n = other->tail_; n; n = n->prev)
            AddHead(n->data);
    }
    void AddTail(const ListImpl* other)
    {
        for (Node* n = other->head_; n; n = n->next)
            AddTail(n->data);
    }
    void RemoveAll()
    {
        Node* n = head_;
        while (n) {
            // The successor is read before the node that holds it is deleted.
            Node* next = n->next;
            delete n;
            n = next;
        }
        head_ = tail_ = nullptr;
        count_ = 0;
    }
    POSITION GetHeadPosition() const { return head_; }
    POSITION GetTailPosition() const { return tail_; }
    T& GetNext(POSITION& pos)
    {
        Node* n = checkNode(pos);
        // pos moves on before the element is returned and becomes null after the last one. A
        // caller that saved the old position can therefore remove that node and continue from pos.
        pos = n->next;
        return n->data;
    }
    const T& GetNext(POSITION& pos) const
    {
        Node* n = checkNode(pos);
        pos = n->next;
        return n->data;
    }
    T& GetPrev(POSITION& pos)
    {
        Node* n = checkNode(pos);
        pos = n->prev;
        return n->data;
    }
    const T& GetPrev(POSITION& pos) const
    {
        Node* n = checkNode(pos);
        pos = n->prev;
        return n->data;
    }
    T& GetAt(POSITION pos) { return checkNode(pos)->data; }
    const T& GetAt(POSITION pos) const { return checkNode(pos)->data; }
    void SetAt(POSITION pos, ARG e) { checkNode(pos)->data = e; }
    void RemoveAt(POSITION pos) { unlink(checkNode(pos)); }
    // Inserts before pos, or at the head when pos is null. Both branches have to keep head_ and
    // tail_ right, including the first insertion, where the new node becomes both.
    POSITION InsertBefore(POSITION pos, ARG e)
    {
        Node* at = static_cast<Node*>(pos);
        Node* n = new Node;
        n->data = e;
        if (!at) { // at the head
            n->next = head_;
            if (head_)
                head_->prev = n;
            head_ = n;
            if (!tail_)
                tail_ = n;
        } else {
            n->next = at;
            n->prev = at->prev;
            if (at->prev)
                at->prev->next = n;
            else
                head_ = n;
            at->prev = n;
        }
        ++count_;
        return n;
    }
    // Mirror image of InsertBefore: a null pos means the tail.
    POSITION InsertAfter(POSITION pos, ARG e)
    {
        Node* at = static_cast<Node*>(pos);
        Node* n = new Node;
        n->data = e;
        if (!at) { // at the tail
            n->prev = tail_;
            if (tail_)
                tail_->next = n;
            tail_ = n;
            if (!head_)
                head_ = n;
        } else {
            n->prev = at;
            n->next = at->next;
            if (at->next)
                at->next->prev = n;
            else
                tail_ = n;
            at->next = n;
        }
        ++count_;
        return n;
    }
    // Walks from the head, so the cost grows with the index. An index outside 0 to count - 1 gives
    // null rather than throwing.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= count_)
            return nullptr;
        Node* n = head_;
        while (index-- > 0)
            n = n->next;
        return n;
    }
    // The search starts after startAfter, not at it, so passing the last result back finds the
    // next equal element. Needs operator== between T and ARG.
    POSITION Find(ARG value, POSITION startAfter = nullptr) const
    {
        Node* n = startAfter ? static_cast<Node*>(startAfter)->next : head_;
        for (; n; n = n->next)
            if (n->data == value)
                return n;
        return nullptr;
    }

private:
    // Catches only null; a position whose node was already removed is not recognised.
    static Node* checkNode(POSITION pos)
    {
        if (!pos)
            throwInvalidIndex();
        return static_cast<Node*>(pos);
    }
    // Joins the neighbours, or moves head_ or tail_ when the node is at an end, and then deletes
    // it. For a single node both ends become null. Positions that refer to the node are dead
    // afterwards.
    void unlink(Node* n)
    {
        if (n->prev)
            n->prev->next = n->next;
        else
            head_ = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            tail_ = n->prev;
        delete n;
        --count_;
    }
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};

// Orders CString keys by the text str() returns. The map treats two keys as equal when neither
// sorts before the other.
struct CStringLess {
    bool operator()(const CString& a, const CString& b) const { return a.str() < b.str(); }
};

// Map with the class library's iteration (GetStartPosition / GetNextAssoc). Iteration
// order is the key order.
template <typename K, typename V, typename Less = std::less<K>> class MapImpl
{
    using Map = std::map<K, V, Less>;
    // Cursor that holds the next entry to return. Copying a POSITION copies only the pointer, so
    // both copies advance together.
    struct Pos : __POSITION {
        typename Map::iterator it;
    };

public:
    MapImpl() = default;
    // positions_ owns its cursors through raw pointers, and their iterators belong to this map, so
    // neither can be shared with a copy.
    MapImpl(const MapImpl&) = delete;
    MapImpl& operator=(const MapImpl&) = delete;
    ~MapImpl() { clearPositions(); }

    INT_PTR GetCount() const { return (INT_PTR)m_.size(); }
    INT_PTR GetSize() const { return (INT_PTR)m_.size(); }
    BOOL IsEmpty() const { return m_.empty(); }
    // Leaves value untouched when the key is absent.
    BOOL Lookup(const K& key, V& value) const
    {
        auto it = m_.find(key);
        if (it == m_.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // Inserts V() when the key is absent, so reading through it can grow the map; Lookup does not.
    V& operator[](const K& key) { return m_[key]; }
    void SetAt(const K& key, const V& value) { m_[key] = value; }
    BOOL RemoveKey(const K& key) { return m_.erase(key) > 0; }
    void RemoveAll()
    {
        // Clearing the map invalidates the iterators inside the cursors, so the cursors go too. A
        // POSITION obtained earlier must not be used after this.
        m_.clear();
        clearPositions();
    }
    // Does nothing, since the tree in std::map has no buckets to size.
    void InitHashTable(UINT, BOOL = TRUE) { }
    POSITION GetStartPosition() const
    {
        if (m_.empty())
            return nullptr;
        // A walk adds a cursor to positions_ even on a const map, so two threads that only iterate
        // the same map still need a lock.
        auto* self = const_cast<MapImpl*>(this);
        Pos* p = self->newPos();
        p->it = self->m_.begin();
        return p;
    }
    void GetNextAssoc(POSITION& pos, K& key, V& value) const
    {
        Pos* p = static_cast<Pos*>(pos);
        if (!p)
            throwInvalidIndex();
        key = p->it->first;
        value = p->it->second;
        // The cursor moves past the entry before returning, so the caller may remove the key it
        // just received and carry on. Removing the key that comes next would invalidate the
        // cursor. At the end only pos is set to null; the map keeps the cursor.
        ++p->it;
        if (p->it == m_.end())
            pos = nullptr;
    }
    Map& map() { return m_; }
    const Map& map() const { return m_; }

private:
    // Positions stay valid while the map lives (the class library's are node pointers).
    Pos* newPos()
    {
        positions_.push_back(new Pos);
        // At most 64 cursors are kept: creating a 65th deletes the oldest. A walk must therefore
        // finish before 64 newer ones are started on the same map.
        if (positions_.size() > 64) {
            delete positions_.front();
            positions_.erase(positions_.begin());
        }
        return positions_.back();
    }
    void clearPositions()
    {
        for (Pos* p : positions_)
            delete p;
        positions_.clear();
    }
    Map m_;
    std::vector<Pos*> positions_;
};

} // namespace mfc_internal

// ---- Arrays ----

#define MFC_DECLARE_ARRAY(name, T, ARG)                                                                      \
    class name : public CObject, public mfc_internal::ArrayImpl<T, ARG>                                      \
    {                                                                                                        \
        DECLARE_SERIAL(name)                                                                                 \
    public:                                                                                                  \
        name() = default;                                                                                    \
        void Serialize(CArchive& ar) override;                                                               \
    };

// The third argument is the type in which elements are passed: small values and pointers by value,
// strings as LPCTSTR, converted to CString when stored.
MFC_DECLARE_ARRAY(CByteArray, BYTE, BYTE)
MFC_DECLARE_ARRAY(CWordArray, WORD, WORD)
MFC_DECLARE_ARRAY(CDWordArray, DWORD, DWORD)
MFC_DECLARE_ARRAY(CUIntArray, UINT, UINT)
MFC_DECLARE_ARRAY(CPtrArray, void*, void*)
MFC_DECLARE_ARRAY(CObArray, CObject*, CObject*)
MFC_DECLARE_ARRAY(CStringArray, CString, LPCTSTR)

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject, public mfc_internal::ArrayImpl<TYPE, ARG_TYPE>
{
public:
    // Unlike the named arrays above, this template declares neither DECLARE_SERIAL nor a Serialize
    // that stores its elements.
    CArray() = default;
};

// ---- Lists ----

#define MFC_DECLARE_LIST(name, T, ARG)                                                                       \
    class name : public CObject, public mfc_internal::ListImpl<T, ARG>                                       \
    {                                                                                                        \
        DECLARE_SERIAL(name)                                                                                 \
    public:                                                                                                  \
        explicit name(INT_PTR blockSize = 10) { (void)blockSize; }                                           \
        void Serialize(CArchive& ar) override;                                                               \
    };

// Written out instead of using MFC_DECLARE_LIST because it also declares LoadOwned. Removing
// entries or destroying the list leaves the objects alive, so an owner has to delete them itself.
class CObList : public CObject, public mfc_internal::ListImpl<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    // blockSize is ignored here and in the other lists and maps, as each node is allocated on its
    // own.
    explicit CObList(INT_PTR blockSize = 10) { (void)blockSize; }
    // As the class library stores and loads lists: nulls and objects met before are loaded too.
    void Serialize(CArchive& ar) override;
    // Loads a stored list whose elements the list owns: each must be a new object of
    // `elementClass` (nulls and back-references throw). On a failure the objects read so far
    // are deleted and the list is left as it was; on success they are appended.
    void LoadOwned(CArchive& ar, const CRuntimeClass* elementClass);
};
MFC_DECLARE_LIST(CPtrList, void*, void*)
MFC_DECLARE_LIST(CStringList, CString, LPCTSTR)

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList : public CObject, public mfc_internal::ListImpl<TYPE, ARG_TYPE>
{
public:
    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
};

// ---- Maps ----

namespace mfc_internal
{
using MapStringToPtrBase = MapImpl<CString, void*, CStringLess>;
using MapStringToStringBase = MapImpl<CString, CString, CStringLess>;
using MapStringToObBase = MapImpl<CString, CObject*, CStringLess>;
} // namespace mfc_internal

// Has run-time class information but no Serialize of its own, unlike the string and object maps
// below.
class CMapStringToPtr : public CObject, public mfc_internal::MapStringToPtrBase
{
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) { (void)blockSize; }
};
class CMapStringToString : public CObject, public mfc_internal::MapStringToStringBase
{
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR blockSize = 10) { (void)blockSize; }
    void Serialize(CArchive& ar) override;
};
class CMapStringToOb : public CObject, public mfc_internal::MapStringToObBase
{
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR blockSize = 10) { (void)blockSize; }
    void Serialize(CArchive& ar) override;
};
// Keys are ordered by address, so the iteration order can differ from one run to the next.
class CMapPtrToPtr : public CObject, public mfc_internal::MapImpl<void*, void*>
{
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) { (void)blockSize; }
};
class CMapWordToPtr : public CObject, public mfc_internal::MapImpl<WORD, void*>
{
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR blockSize = 10) { (void)blockSize; }
};
class CMapPtrToWord : public CObject, public mfc_internal::MapImpl<void*, WORD>
{
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    explicit CMapPtrToWord(INT_PTR blockSize = 10) { (void)blockSize; }
};
class CMapWordToOb : public CObject, public mfc_internal::MapImpl<WORD, CObject*>
{
    DECLARE_SERIAL(CMapWordToOb)
public:
    explicit CMapWordToOb(INT_PTR blockSize = 10) { (void)blockSize; }
    void Serialize(CArchive& ar) override;
};

// Only KEY and VALUE reach the base, whose methods take const references; the two ARG parameters
// have no effect. KEY needs operator<, not a hash function.
template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap : public CObject, public mfc_internal::MapImpl<KEY, VALUE>
{
public:
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
};

// ---- Typed pointer wrappers ----

template <typename BASE, typename TYPE> class CTypedPtrArray : public BASE
{
public:
    TYPE GetAt(INT_PTR i) const { return (TYPE)BASE::GetAt(i); }
    // Reinterprets the stored pointer slot itself as a TYPE, with no address adjustment. TYPE's
    // object must therefore start at the same address as the stored base pointer, or this would
    // disagree with GetAt, which converts the value.
    TYPE& ElementAt(INT_PTR i) { return (TYPE&)BASE::ElementAt(i); }
    void SetAt(INT_PTR i, TYPE e) { BASE::SetAt(i, e); }
    void SetAtGrow(INT_PTR i, TYPE e) { BASE::SetAtGrow(i, e); }
    INT_PTR Add(TYPE e) { return BASE::Add(e); }
    // Hides the base overload that inserts a whole array; that one has to be called with the
    // BASE:: qualifier.
    void InsertAt(INT_PTR i, TYPE e, INT_PTR count = 1) { BASE::InsertAt(i, e, count); }
    TYPE& operator[](INT_PTR i) { return (TYPE&)BASE::operator[](i); }
    TYPE operator[](INT_PTR i) const { return (TYPE)BASE::operator[](i); }
};

template <typename BASE, typename TYPE> class CTypedPtrList : public BASE
{
public:
    explicit CTypedPtrList(INT_PTR blockSize = 10)
        : BASE(blockSize)
    {
    }
    TYPE& GetHead() { return (TYPE&)BASE::GetHead(); }
    TYPE GetHead() const { return (TYPE)BASE::GetHead(); }
    TYPE& GetTail() { return (TYPE&)BASE::GetTail(); }
    TYPE GetTail() const { return (TYPE)BASE::GetTail(); }
    TYPE RemoveHead() { return (TYPE)BASE::RemoveHead(); }
    TYPE RemoveTail() { return (TYPE)BASE::RemoveTail(); }
    // The non-const form returns a reference into the node, so assigning to it replaces the stored
    // pointer; the const form returns a copy.
    TYPE& GetNext(POSITION& pos) { return (TYPE&)BASE::GetNext(pos); }
    TYPE GetNext(POSITION& pos) const { return (TYPE)BASE::GetNext(pos); }
    TYPE& GetPrev(POSITION& pos) { return (TYPE&)BASE::GetPrev(pos); }
    TYPE GetPrev(POSITION& pos) const { return (TYPE)BASE::GetPrev(pos); }
    TYPE& GetAt(POSITION pos) { return (TYPE&)BASE::GetAt(pos); }
    TYPE GetAt(POSITION pos) const { return (TYPE)BASE::GetAt(pos); }
    // This and AddTail hide the base overloads that take a whole list. Methods not redeclared
    // here, such as Find, still work with the base's element type.
    POSITION AddHead(TYPE e) { return BASE::AddHead(e); }
    POSITION AddTail(TYPE e) { return BASE::AddTail(e); }
    void SetAt(POSITION pos, TYPE e) { BASE::SetAt(pos, e); }
};

template <typename BASE, typename KEY, typename VALUE> class CTypedPtrMap : public BASE
{
public:
    BOOL Lookup(KEY key, VALUE& value) const
    {
        // The base needs a reference to its exact stored type, so the result lands in v first. It
        // is converted only on a hit, which leaves value unchanged on a miss.
        typename std::remove_reference_t<decltype(BASE::map())>::mapped_type v;
        if (!BASE::Lookup(key, v))
            return FALSE;
        value = (VALUE)v;
        return TRUE;
    }
    void SetAt(KEY key, VALUE value) { BASE::SetAt(key, value); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        typename std::remove_reference_t<decltype(BASE::map())>::key_type k;
        typename std::remove_reference_t<decltype(BASE::map())>::mapped_type v;
        // Fills k and v and advances pos, or throws on a null pos before the casts below are
        // reached.
        BASE::GetNextAssoc(pos, k, v);
        key = (KEY)k;
        value = (VALUE)v;
    }
};
