/*
 * Maps a skin number to a file beside the program and applies it through the skin kit.
 */
#include "controls/Skins.h"

#include "controls/ProgramFolder.h"
#include "platform/outside/skin/SkinKit.h"

CString SkinFilePath(int skin)
{
    // Slot 0 is a filler, so skin numbers 1 to 3 index the table directly.
    static const char* const files[] = { nullptr, "devior.smf", "x-plus.smf", "kromo.smf" };
    if (skin < 1 || skin > 3)
        return CString();
    CString folder = GetProgramFolderString();
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/')
        folder += "/";
    return folder + files[skin];
}

bool LoadSkinForAllDialogs(int skin)
{
    const CString file = SkinFilePath(skin);
    // An unknown number stops here, before the skin kit is called.
    if (file.IsEmpty())
        return false;
    SkinLoadFile(file);
    SkinApplyToAllDialogs("Dialog");
    return true;
}

void ApplySkinToDialogs(int skin, CWnd* dialog)
{
    if (LoadSkinForAllDialogs(skin))
        SkinApplyToWindow(dialog->m_hWnd, "Dialog");
}

void RemoveSkinFromDialogs(CWnd* dialog)
{
    // Undoes both steps of ApplySkinToDialogs: the setting for all dialogs and this window's skin.
    SkinRemoveFromAllDialogs();
    SkinRemoveFromWindow(dialog->m_hWnd);
}
