#pragma once
// The owner-drawn combo above the disc-folder list: the chain of folders from the disc's root
// (shown with the volume label) down to the current disc folder, each level indented.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ImageList.h"

struct DiscPathLevel {
    int m_nImage = -1; // in the level image list; -1 draws no icon
    int m_nLevel = 1; // 1 for the root
    CString m_strPath; // disc path of this level
    CString m_strText; // text drawn
};

class CDiscPathCombo : public CComboBox
{
public:
    CDiscPathCombo() = default;
    ~CDiscPathCombo() override;

    // The level images: 0 the disc (icon 140), 1 a folder (icon 141).
    void CreateImageList();
    void ShowFolderLevels(const CString& folder, const CString& label);
    // The chosen level's path, empty when nothing is chosen.
    CString GetSelectedPath() const;
    const DiscPathLevel* Level(int item) const;
    // A second filling: one level-1 item per drive of the computer (the file system's root and
    // the mounted volumes), its folder icon index of the system list, display name and path.
    void FillWithDrives();

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FreeLevels();

    CImageList m_images;
};
