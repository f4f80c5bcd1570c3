/*
 * Connects the fields and effect buttons of the image dialog to the selected CImage. SetObject
 * loads the image into the members and controls; the field handlers go back through ApplyFields,
 * which writes to the image and redraws, and then take an undo checkpoint. Effects run in two
 * steps: OnEffect changes the pixels and posts WM_EFFECT_DONE, and OnEffectDone applies the fields
 * and ends the wait cursor. LiveTarget is asked again before each use of the object, because it
 * may have gone in the meantime.
 */
#include "labelapp/propbar/ImagePropDlg.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "resources/zelvane/resource.h"

#include <algorithm>

// Set by OnEffect and read by ApplyEffect; 0 means no effect.
int g_nEffectCode = 0;

IMPLEMENT_DYNAMIC(CImagePropDlg, CObjPropDlg)

namespace
{

struct Effect {
    int id;
    const char* tip;
    UINT icon;
    int code;
};
// Row i also belongs to m_effects[i], so the row count must match that array and the loops to 10.
// A new id also has to fall inside one of the OnEffect ranges of the message map.
const Effect kEffects[10] = { { 1012, "flip", IDI_FLIP, 104 }, { 1013, "mirror", IDI_MIRROR, 105 },
    { 1027, "negative", IDI_NEGATIVE, 106 }, { 1028, "grayscale", IDI_GRAYSCALE, 107 },
    { 1010, "lighten", IDI_LIGHTEN, 108 }, { 1024, "darken", IDI_DARKEN, 109 },
    { 1025, "soften", IDI_SOFTEN, 114 }, { 1026, "sharpen", IDI_SHARPEN, 115 },
    { 1014, "rotate left", IDI_ROTATE_LEFT, 117 }, { 1015, "rotate right", IDI_ROTATE_RIGHT, 118 } };
// Handled apart from the table because it has no icon button in m_effects.
constexpr int kEmbossId = 1030;
constexpr int kEmbossCode = 112;
constexpr int kRotateLeft = 117;
constexpr int kRotateRight = 118;

int EffectCodeOf(UINT id)
{
    if (id == kEmbossId)
        return kEmbossCode;
    for (const Effect& e : kEffects)
        if (e.id == (int)id)
            return e.code;
    // RunEffect ignores 0, so an unknown id changes no pixels.
    return 0;
}

// The number after the kernel size equals the sum of the kernel: soften 8 + 8 = 16, sharpen 15 - 8
// = 7, blur 9, edges and emboss 0. Change the two together. Codes 110, 111, 113 and 116 have no
// button in kEffects.
void RunEffect(CRasterImage& image, int code)
{
    static const int emboss[9] = { -1, 0, 0, 0, 0, 0, 0, 0, 1 };
    static const int blur[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    static const int soften[9] = { 1, 1, 1, 1, 8, 1, 1, 1, 1 };
    static const int sharpen[9] = { -1, -1, -1, -1, 15, -1, -1, -1, -1 };
    static const int edges[9] = { -1, -1, -1, -1, 8, -1, -1, -1, -1 };
    switch (code) {
    case 104:
        image.Flip();
        break;
    case 105:
        image.Mirror();
        break;
    case 106:
        image.Negative();
        break;
    case 107:
        image.GrayScale();
        break;
    case 108:
        image.AdjustLight(20, 100);
        break;
    case 109:
        image.AdjustLight(-20, 100);
        break;
    case 110:
        image.Dilate(2);
        break;
    case 111:
        image.Erode(2);
        break;
    case 112:
        image.Convolve(emboss, 3, 0, 127);
        break;
    case 113:
        image.Convolve(blur, 3, 9, 0);
        break;
    case 114:
        image.Convolve(soften, 3, 16, 0);
        break;
    case 115:
        image.Convolve(sharpen, 3, 7, 0);
        break;
    case 116:
        image.Convolve(edges, 3, 0, 0);
        break;
    case 117:
        image.RotateLeft();
        break;
    case 118:
        image.RotateRight();
        break;
    default:
        break;
    }
}

RGBQUAD QuadOf(COLORREF c)
{
    // RGBQUAD stores blue first, the reverse of the RGB macro's argument order.
    return RGBQUAD { GetBValue(c), GetGValue(c), GetRValue(c), 0 };
}

} // namespace

BEGIN_MESSAGE_MAP(CImagePropDlg, CObjPropDlg)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_X, IDC_PROP_Y, OnPlaceKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_TRANSPARENCY, IDC_PROP_TRANSPARENCY, OnPlaceKillFocus)
ON_EN_KILLFOCUS(IDC_PROP_W, OnWidthKillFocus)
ON_EN_KILLFOCUS(IDC_PROP_H, OnHeightKillFocus)
ON_BN_CLICKED(IDC_PROP_KEEP_ASPECT, OnKeepAspect)
ON_BN_CLICKED(IDC_PROP_ALPHA, OnAlpha)
ON_BN_CLICKED(IDC_PROP_TRANSPARENT, OnTransparent)
ON_BN_CLICKED(IDC_PROP_TRANSPARENT_COLOR, OnTransparentColor)
ON_CONTROL_RANGE(BN_CLICKED, 1012, 1015, OnEffect)
ON_CONTROL_RANGE(BN_CLICKED, 1024, 1028, OnEffect)
ON_CONTROL_RANGE(BN_CLICKED, 1010, 1010, OnEffect)
ON_CONTROL_RANGE(BN_CLICKED, kEmbossId, kEmbossId, OnEffect)
ON_COMMAND(1029, OnEmptyCommand)
ON_MESSAGE(WM_EFFECT_DONE, OnEffectDone)
END_MESSAGE_MAP()

CImagePropDlg::CImagePropDlg(CWnd* parent)
    : CObjPropDlg(IDD_IMAGE_PROP, parent)
    // Owner-drawn from their dialog style, as the text dialogs' buttons: a plain push button
    // shows no icon.
    , m_effects { CIconButton(text_dialogs::ButtonConfig()), CIconButton(text_dialogs::ButtonConfig()),
        CIconButton(text_dialogs::ButtonConfig()), CIconButton(text_dialogs::ButtonConfig()),
        CIconButton(text_dialogs::ButtonConfig()), CIconButton(text_dialogs::ButtonConfig()),
        CIconButton(text_dialogs::ButtonConfig()), CIconButton(text_dialogs::ButtonConfig()),
        CIconButton(text_dialogs::ButtonConfig()), CIconButton(text_dialogs::ButtonConfig()) }
{
}

void CImagePropDlg::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_TRANSPARENT_COLOR, m_btnColor);
    for (int i = 0; i < 10; ++i)
        DDX_Control(dx, kEffects[i].id, m_effects[i]);
    ExchangeNumber(dx, IDC_PROP_X, m_X);
    ExchangeNumber(dx, IDC_PROP_Y, m_Y);
    ExchangeNumber(dx, IDC_PROP_W, m_W);
    ExchangeNumber(dx, IDC_PROP_H, m_H);
    ExchangeNumber(dx, IDC_PROP_TRANSPARENCY, m_nTransparency);
    // Only when reading the controls: a typed 300 becomes 255 in the member, while the control
    // shows the old text until the next UpdateData(FALSE).
    if (dx->m_bSaveAndValidate)
        m_nTransparency = std::clamp(m_nTransparency, 0, 255);
    DDX_Check(dx, IDC_PROP_KEEP_ASPECT, m_bKeepAspect);
    DDX_Check(dx, IDC_PROP_ALPHA, m_bAlpha);
    DDX_Check(dx, IDC_PROP_TRANSPARENT, m_bTransparent);
}

BOOL CImagePropDlg::OnInitDialog()
{
    CObjPropDlg::OnInitDialog();
    // The same range as the clamp in DoDataExchange.
    if (CWnd* spin = GetDlgItem(IDC_PROP_TRANSPARENCY_SPIN))
        spin->SendMessage(UDM_SETRANGE32, 0, 255);
    for (int i = 0; i < 10; ++i)
        text_dialogs::SetUpButton(m_effects[i], kEffects[i].icon, kEffects[i].tip);
    return TRUE;
}

// The cast is unchecked, so SetObject must be given nothing but a CImage.
CImage* CImagePropDlg::LiveImage() const
{
    return LiveTarget() ? static_cast<CImage*>(m_pObject) : nullptr;
}

// False as well when there is no target, page or object.
bool CImagePropDlg::IsPageBackground(const CBaseObject* obj) const
{
    CPropEditTarget* target = ActiveEditTarget();
    CCoverPage* page = target ? target->CurrentPage() : nullptr;
    return page && obj && page->m_pBackground == obj;
}

void CImagePropDlg::EnableTransparency(const CImage* image)
{
    // The flag alone is not enough: without an alpha channel the transparent colour stays
    // available.
    const BOOL alphaInUse = image->Info().useAlphaChannel && image->GetAlpha();
    GetDlgItem(IDC_PROP_TRANSPARENT)->EnableWindow(!alphaInUse);
    m_btnColor.EnableWindow(!alphaInUse);
}

void CImagePropDlg::SetObject(CBaseObject* obj)
{
    auto* image = static_cast<CImage*>(obj);
    // The page background has a fixed place, so its position and size fields are disabled. The
    // loop needs the ids from IDC_PROP_X to IDC_PROP_H to be consecutive.
    const BOOL movable = !IsPageBackground(obj);
    for (int id = IDC_PROP_X; id <= IDC_PROP_H; ++id)
        GetDlgItem(id)->EnableWindow(movable);
    m_pObject = obj;
    EnableTransparency(image);
    GetDlgItem(IDC_PROP_ALPHA)->EnableWindow(image->GetAlpha() != nullptr);
    TakePosition(image);
    m_nTransparency = image->m_nTransparency;
    m_bKeepAspect = image->m_bKeepAspect;
    m_bAlpha = image->Info().useAlphaChannel;
    m_bTransparent = image->Info().useTransparentColour;
    // Comes last, once all members hold the new object's values; until then the controls show the
    // previous object.
    UpdateData(FALSE);
}

void CImagePropDlg::UpdatePosition(CBaseObject* obj)
{
    ShowPosition(obj);
}

// Copies controls to members even when no object is live, but then writes nothing further. It
// takes no undo checkpoint; that is left to the callers.
void CImagePropDlg::ApplyFields()
{
    UpdateData(TRUE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    auto* image = static_cast<CImage*>(m_pObject);
    PutPosition(image);
    // Follows PutPosition, so it records the box just written.
    image->m_rcSaved = { image->m_x, image->m_y, image->m_width, image->m_height };
    image->m_bKeepAspect = m_bKeepAspect;
    image->m_nTransparency = m_nTransparency;
    image->Info().useAlphaChannel = m_bAlpha != 0;
    image->Info().useTransparentColour = m_bTransparent != 0;
    target->RenderPage();
}

void CImagePropDlg::OnPlaceKillFocus(UINT)
{
    // Focus can also leave a field while the dialog is hidden; nothing is applied then.
    if (!IsWindowVisible())
        return;
    ApplyFields();
    if (CPropEditTarget* target = LiveTarget())
        target->OnDocumentChanged();
}

// `edited` and `other` refer to m_W and m_H in either order, so the UpdateData(FALSE) shows the
// computed side at once. `before` is the edited side's value before the edit.
void CImagePropDlg::ResizeKeepingAspect(int& edited, int& other, int before)
{
    // The other side keeps the proportions the box had.
    other = KeepRatio(edited, before, other);
    UpdateData(FALSE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    PutSize(m_pObject);
    target->OnDocumentChanged();
    target->RenderPage();
}

void CImagePropDlg::OnWidthKillFocus()
{
    if (!IsWindowVisible())
        return;
    // Taken before UpdateData overwrites it; the ratio needs the old width.
    const int before = m_W;
    UpdateData(TRUE);
    // Already the current state of the check box, as UpdateData has just read it.
    if (!m_bKeepAspect) {
        OnPlaceKillFocus(IDC_PROP_W);
        return;
    }
    ResizeKeepingAspect(m_W, m_H, before);
}

void CImagePropDlg::OnHeightKillFocus()
{
    if (!IsWindowVisible())
        return;
    // The mirror of OnWidthKillFocus: here the height leads and the width follows.
    const int before = m_H;
    UpdateData(TRUE);
    if (!m_bKeepAspect) {
        OnPlaceKillFocus(IDC_PROP_H);
        return;
    }
    ResizeKeepingAspect(m_H, m_W, before);
}

// Also serves the alpha and transparent-colour handlers as their common step of applying the
// fields and taking a checkpoint.
void CImagePropDlg::OnKeepAspect()
{
    ApplyFields();
    if (CPropEditTarget* target = LiveTarget())
        target->OnDocumentChanged();
}

void CImagePropDlg::OnAlpha()
{
    // Comes first because the enabling below reads the flag back from the image.
    OnKeepAspect();
    if (CImage* image = LiveImage()) {
        const BOOL alphaOff = !image->Info().useAlphaChannel;
        GetDlgItem(IDC_PROP_TRANSPARENT)->EnableWindow(alphaOff);
        m_btnColor.EnableWindow(alphaOff);
    }
}

void CImagePropDlg::OnTransparent()
{
    OnKeepAspect();
    if (CImage* image = LiveImage())
        m_btnColor.EnableWindow(image->Info().useTransparentColour);
    // Ticking the box therefore also stores a key colour, even if the user has not picked one.
    OnTransparentColor();
}

void CImagePropDlg::OnTransparentColor()
{
    CImage* image = LiveImage();
    if (!image)
        return;
    const COLORREF c = m_btnColor.GetColor();
    if (c == CColorButton::kNoColor) {
        // No colour chosen yet: the picture's top-left pixel. Shown without a notice, so
        // the choice is stored once and a magenta pixel cannot start the handler again.
        const RGBQUAD p = image->GetPixelColor(0, 0);
        m_btnColor.SetColorSilently(RGB(p.rgbRed, p.rgbGreen, p.rgbBlue));
        image->SetBackgroundColour(RGBQUAD { p.rgbBlue, p.rgbGreen, p.rgbRed, 0 });
    } else {
        image->SetBackgroundColour(QuadOf(c));
    }
    // Redraws with the new colour and takes the checkpoint, so it has to follow
    // SetBackgroundColour.
    OnKeepAspect();
}

void CImagePropDlg::OnEffect(UINT id)
{
    g_nEffectCode = EffectCodeOf(id);
    // m_bWaiting keeps the wait cursor calls paired: a second effect started before the first
    // WM_EFFECT_DONE does not begin another wait, since OnEffectDone ends just one.
    if (CWinApp* app = AfxGetApp(); app && !m_bWaiting) {
        app->BeginWaitCursor();
        m_bWaiting = true;
    }
    CImage* image = LiveImage();
    if (image && (g_nEffectCode == kRotateLeft || g_nEffectCode == kRotateRight)
        && !IsPageBackground(image)) {
        // The box turns with the picture.
        m_W = -image->m_height;
        m_H = image->m_width;
        // The box has to reach the controls now, because ApplyFields in OnEffectDone reads them
        // back before it writes to the image.
        UpdateData(FALSE);
    }
    ApplyEffect();
    // Runs before OnEffectDone, whose message is only posted and waits for the message loop.
    if (CPropEditTarget* target = LiveTarget())
        target->CheckPointForProperty();
}

void CImagePropDlg::ApplyEffect()
{
    CImage* image = LiveImage();
    if (image) {
        image->Info().progress = 0;
        image->Info().cancel = 0;
        image->SetCacheSize(-1, -1);
        RunEffect(*image, g_nEffectCode);
    }
    // Posted even without a live image, since OnEffectDone is what ends the wait cursor.
    PostMessage(WM_EFFECT_DONE);
}

LRESULT CImagePropDlg::OnEffectDone(WPARAM, LPARAM)
{
    // The object may have gone since the post: ApplyFields writes only into a live one.
    ApplyFields();
    if (CWinApp* app = AfxGetApp(); app && m_bWaiting)
        app->EndWaitCursor();
    // Reset in every case, so that the next effect can show the wait cursor again.
    m_bWaiting = false;
    return 0;
}

// Command 1029 is mapped here so that it counts as handled while changing nothing.
void CImagePropDlg::OnEmptyCommand()
{
}
