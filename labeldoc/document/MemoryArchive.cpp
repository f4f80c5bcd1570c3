/*
 * Runs a caller's store or load function through a CArchive over a CMemFile, and turns archive
 * errors while loading into FALSE.
 */
#include "labeldoc/document/MemoryArchive.h"

#include "platform/mfc/afxfile.h"

#include <cstdlib>

std::string StoreToBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const size_t size = size_t(file.GetLength());
    BYTE* bytes = file.Detach();
    std::string out(reinterpret_cast<const char*>(bytes), size);
    // Detach gave the buffer away, so it must be released here, after the copy.
    free(bytes);
    return out;
}

BOOL LoadFromBytes(const void* data, size_t size, const std::function<void(CArchive&)>& load)
{
    // The file takes a UINT length; a larger size would be cut by the cast below.
    if (size > 0xFFFFFFFFu)
        return FALSE;
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(data)), UINT(size));
    try {
        CArchive ar(&file, CArchive::load);
        load(ar);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}
