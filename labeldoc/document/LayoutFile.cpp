#include "labeldoc/document/LayoutFile.h"

#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/ObjectList.h"
#include "platform/mfc/afxfile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SmallFile.h"

#include <cstdlib>

std::string ObjectListBytes(const CObList& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteObjectList(ar, list);
        ar.Close();
    }
    const size_t size = size_t(file.GetLength());
    BYTE* bytes = file.Detach();
    std::string out(reinterpret_cast<const char*>(bytes), size);
    free(bytes);
    return out;
}

BOOL ObjectListFromBytes(const void* data, size_t size, CObList& list)
{
    if (size > 0xFFFFFFFFu)
        return FALSE;
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(data)), UINT(size));
    CObList read;
    try {
        CArchive ar(&file, CArchive::load);
        ReadObjects seen;
        ReadObjectList(ar, read, seen);
    } catch (CException* e) {
        e->Delete();
        DeleteObjects(read);
        return FALSE;
    }
    for (POSITION pos = read.GetHeadPosition(); pos;)
        list.AddTail(read.GetNext(pos));
    return TRUE;
}

BOOL WriteLayoutFile(const CCoverPage& page, const CString& folder, const CString& name)
{
    CreateDirectoryPath(folder);
    const std::string path = std::string((LPCTSTR)folder) + (LPCTSTR)name + ".lay";
    if (!platform::ReplaceFileContents(path, ObjectListBytes(page.m_objects))) {
        MessageBox(nullptr, "Export layout file error!", nullptr, MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadLayoutFile(const CString& path, CObList& list)
{
    std::string bytes;
    if (platform::ReadSmallRegularFile(std::string((LPCTSTR)path), kMaxLayoutBytes, bytes) != 0)
        return FALSE;
    return ObjectListFromBytes(bytes.data(), bytes.size(), list);
}
