#pragma once
// A list in icon view with one thumbnail per picture file of a folder, the file name under it.
// Loader threads, one at a time per list, find the files and draw the thumbnails; they reach
// the list only through messages sent to its window, and the window's thread writes the list
// and its image list.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"

#include <memory>
#include <vector>

class CDibBuffer;
struct ThumbnailLoaderState;

class CThumbnailListCtrl : public CListCtrl
{
public:
    CThumbnailListCtrl();
    ~CThumbnailListCtrl() override;

    // Cell size in pixels; stops loading, makes a new image list and loads the folder again.
    void SetThumbnailSize(int cx, int cy);
    // Starts filling the list from a folder and returns at once; "" empties the list. The
    // pictures of a second folder, when given, follow those of the first (the user's own
    // beside the ones shipped with the program).
    void LoadFolder(const char* folder, const char* secondFolder = "");
    void Reload();
    // Stops loading, empties the list and returns when no loader of the list runs any more.
    void StopLoading();
    // Loader threads started and not yet ended.
    int LiveLoaders() const;
    // The full path of an item's file ("" for a bad index).
    CString GetItemPath(int item) const;

    // Draws the picture into the cell (on a loader thread); FALSE for a file that is not a
    // picture.
    virtual BOOL DrawThumbnail(const CString& path, CDibBuffer& cell, int index);

    // Ctrl+A selects every thumbnail of a list that allows several, and nothing else.
    BOOL PreTranslateMessage(MSG* msg) override;

    BOOL m_bHideExtensions = TRUE;
    CString m_folder;
    CString m_secondFolder;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnLoaderBegin(WPARAM generation, LPARAM count);
    afx_msg LRESULT OnLoaderInsert(WPARAM generation, LPARAM cell);
    afx_msg LRESULT OnLoaderEnd(WPARAM generation, LPARAM count);
    DECLARE_MESSAGE_MAP()

private:
    static DWORD WINAPI ThumbnailThreadProc(LPVOID param);
    void RunLoader(HWND hwnd, const std::vector<CString>& folders, unsigned generation);
    bool IsCurrent(unsigned generation) const;
    // Until no loader is live, serving only the messages they send.
    void WaitForLoaders();
    void EmptyList();

    CImageList m_imageList;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    // Shared with the loaders, which may still hold it for a moment after the list is gone.
    std::shared_ptr<ThumbnailLoaderState> m_state;
};

// The label of a file: the name after the last separator, without its extension when asked.
CString ThumbnailLabel(const CString& path, BOOL hideExtension);
// A w x h picture fitted into a cell: never enlarged, aspect kept, centred.
RECT FitThumbnail(int w, int h, int cellWidth, int cellHeight);
