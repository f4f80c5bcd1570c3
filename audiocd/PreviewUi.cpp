// The main dialog's preview: the play/stop button and menu command, and the player's end event.
#include "audiocd/CantrelDlg.h"
#include "audiocd/PreviewQueue.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/win/wintypes.h"
#include "resources/cantrel/resource.h"

void CCantrelDlg::SetPlayButton(bool playing)
{
    m_playButton.SetIcons(playing ? IDI_STOP : IDI_PLAY, 20, 20, playing ? IDI_STOP : IDI_PLAY, 20, 19);
    m_playButton.SetToolTipText(playing ? "Stop to play" : "play the music", TRUE);
}

void CCantrelDlg::OnPlayStop()
{
    if (!m_pPreviewQueue)
        return;
    if (m_pPreviewQueue->IsPlaying()) {
        m_pPreviewQueue->Stop();
        SetPlayButton(false);
        return;
    }
    m_pPreviewQueue->RemoveAllPaths();
    // Selected rows go into the queue, or the whole list when none is selected: with rows 2 and 5
    // selected, two paths are queued. Column 1 holds the full path, as OnTrackListed stores it.
    if (m_list.GetSelectedCount() > 0) {
        for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;)
            m_pPreviewQueue->Add(m_list.GetItemText(m_list.GetNextSelectedItem(pos), 1));
    } else {
        // Returns before Start, so an empty list leaves the queue stopped and the button
        // unchanged.
        if (m_list.GetItemCount() == 0)
            return;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            m_pPreviewQueue->Add(m_list.GetItemText(row, 1));
    }
    m_pPreviewQueue->Start();
    SetPlayButton(true);
}

void CCantrelDlg::OnUpdatePlay(CCmdUI* ui)
{
    // While a burn or erase runs, the item keeps its last text.
    if (g_burnState == kBurnIdle && m_pPreviewQueue)
        ui->SetText(m_pPreviewQueue->IsPlaying() ? "Stop" : "Play");
}

void CCantrelDlg::OnPlayEnded()
{
    // Stop clears the playing flag before it stops the player, so an end event arriving after that
    // starts nothing.
    if (m_pPreviewQueue)
        m_pPreviewQueue->PlayNext();
}
