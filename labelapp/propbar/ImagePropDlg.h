#pragma once
// Properties of a raster picture: position, size, keep-aspect, alpha channel, transparent
// colour, and one-click effects (flip, mirror, negative, greyscale, lighten, darken,
// soften, sharpen, rotations).
#include "controls/IconButton.h"
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labeldoc/objects/Image.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

// Posted to the image dialog when an effect ran: the fields go into the object.
#define WM_EFFECT_DONE (WM_USER + 1000)

// The code of the last effect button pressed.
extern int g_nEffectCode;

class CImagePropDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CImagePropDlg)
public:
    explicit CImagePropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    // The fields into the object and a redraw, without an undo step.
    void ApplyFields();
    // Runs the effect of g_nEffectCode on the picture and posts WM_EFFECT_DONE.
    void ApplyEffect();

    int m_nTransparency = 0;
    BOOL m_bKeepAspect = FALSE;
    BOOL m_bAlpha = FALSE;
    BOOL m_bTransparent = FALSE;
    CColorButton m_btnColor;
    CIconButton m_effects[10];

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPlaceKillFocus(UINT id);
    afx_msg void OnWidthKillFocus();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnKeepAspect();
    afx_msg void OnAlpha();
    afx_msg void OnTransparent();
    afx_msg void OnTransparentColor();
    afx_msg void OnEffect(UINT id);
    afx_msg void OnEmptyCommand();
    afx_msg LRESULT OnEffectDone(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CImage* LiveImage() const;
    bool IsPageBackground(const CBaseObject* obj) const;
    // A size edit left with keep-aspect on: the other side keeps the box's proportions.
    void ResizeKeepingAspect(int& edited, int& other, int before);
    void EnableTransparency(const CImage* image);
    bool m_bWaiting = false;
};
