/*
 * Declares an image list as plain handle functions and as CImageList, a wrapper that holds one
 * handle and forwards most of its work to those functions. An object gets its list through Create
 * or Attach and destroys it in its destructor unless Detach has released it. FromHandle goes the
 * other way, from a handle to an object.
 */
#pragma once
// CImageList and the Win32 image-list functions: images of one size that list and tree views
// draw their items with.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxobj.h"

class CBitmap;
class CDC;

class CImageList : public CObject
{
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList();
    ~CImageList() override;
    // Null while no list is attached. Change it through Attach and Detach, which keep the lookup
    // used by FromHandle in step.
    HIMAGELIST m_hImageList;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    static CImageList* FromHandle(HIMAGELIST list);

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Takes ownership; fails on a null handle or if a list is already held.
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    int GetImageCount() const;
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon);
    BOOL Remove(int index);
    BOOL Replace(int index, HICON icon);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
    HICON ExtractIcon(int index);
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style);
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;
    BOOL SetImageCount(UINT count);
    BOOL GetImageInfo(int index, struct IMAGEINFO* info) const;
};

// Win32 image-list functions.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// The add functions return the index of the first new image, or -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
