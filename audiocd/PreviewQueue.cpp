/*
 * Steps through a list of paths on one player. Start plays the first, and each later PlayNext call
 * plays one more. The playing flag stays TRUE past the last path, until Stop clears it.
 */
#include "audiocd/PreviewQueue.h"

#include "audiocd/Playlist.h"
#include "platform/outside/player/Mp3Play.h"

CPreviewQueue::CPreviewQueue(CMp3Play* player)
    : m_pPlayer(player)
{
}

void CPreviewQueue::Add(const CString& path)
{
    m_paths.Add(path);
}

void CPreviewQueue::Start()
{
    if (m_bPlaying)
        return;
    m_bPlaying = TRUE;
    m_nIndex = 0;
    PlayNext();
}

void CPreviewQueue::PlayNext()
{
    if (!m_bPlaying || m_nIndex >= m_paths.GetSize())
        return;
    const CString& path = m_paths[m_nIndex];
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    short result;
    if (extension == "mp3")
        result = m_pPlayer->Open(path, "");
    else if (extension == "wav")
        result = m_pPlayer->Open("", path);
    else
        return;
    if (result != 0)
        return;
    m_pPlayer->Play();
    // Moves on only after a successful Open, so the index is 1 while the first path plays.
    ++m_nIndex;
}

void CPreviewQueue::Stop()
{
    if (!m_bPlaying)
        return;
    m_bPlaying = FALSE;
    m_pPlayer->Stop();
    m_nIndex = 0;
    m_paths.RemoveAll();
}
