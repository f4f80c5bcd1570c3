/*
 * Stores a page's object list as a layout file and reads it back, going through a byte string both
 * ways so that file errors and bad contents are handled apart.
 */
#include "labeldoc/document/LayoutFile.h"

#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/MemoryArchive.h"
#include "labeldoc/document/ObjectList.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SmallFile.h"

std::string ObjectListBytes(const CObList& list)
{
    return StoreToBytes([&list](CArchive& ar) { WriteObjectList(ar, list); });
}

BOOL ObjectListFromBytes(const void* data, size_t size, CObList& list)
{
    // Objects are read into a local list first, so a failure leaves the caller's list untouched.
    // On success the pointers are appended to it and the caller owns the objects.
    CObList read;
    if (!LoadFromBytes(data, size, [&read](CArchive& ar) { ReadObjectList(ar, read); })) {
        DeleteObjects(read);
        return FALSE;
    }
    for (POSITION pos = read.GetHeadPosition(); pos;)
        list.AddTail(read.GetNext(pos));
    return TRUE;
}

BOOL WriteLayoutFile(const CCoverPage& page, const CString& folder, const CString& name)
{
    // The result is ignored because -1 also means that the folder existed; a folder that could not
    // be made shows up as a failed write.
    CreateDirectoryPath(folder);
    const std::string path = std::string((LPCTSTR)folder) + (LPCTSTR)name + ".lay";
    if (!platform::ReplaceFileContents(path, ObjectListBytes(page.m_objects))) {
        MessageBox(nullptr, "Export layout file error!", nullptr, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadLayoutFile(const CString& path, CObList& list, bool* unsound)
{
    // Cleared first, so it ends true only when the file was read but its bytes were not a valid
    // list.
    if (unsound)
        *unsound = false;
    std::string bytes;
    if (platform::ReadSmallRegularFile(std::string((LPCTSTR)path), kMaxLayoutBytes, bytes) != 0)
        return FALSE;
    if (ObjectListFromBytes(bytes.data(), bytes.size(), list))
        return TRUE;
    if (unsound)
        *unsound = true;
    return FALSE;
}
