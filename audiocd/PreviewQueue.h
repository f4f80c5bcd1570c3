#pragma once
// Plays a list of files one after another through the hidden player control: each file starts
// when the player reports that the one before has ended.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

class CMp3Play;

class CPreviewQueue
{
public:
    explicit CPreviewQueue(CMp3Play* player);
    // Frees the paths only; the owner stops the queue first.
    virtual ~CPreviewQueue() = default;

    void Add(const CString& path);
    // Plays from the first path unless already playing.
    void Start();
    // Opens and plays the next path: nothing when stopped or past the end; a file of another
    // kind, or one the player cannot open, stays next.
    void PlayNext();
    // Stops the player and empties the queue.
    void Stop();

    BOOL IsPlaying() const { return m_bPlaying; }
    int GetIndex() const { return m_nIndex; }
    const CStringArray& GetPaths() const { return m_paths; }
    void RemoveAllPaths() { m_paths.RemoveAll(); }

private:
    CMp3Play* m_pPlayer;
    CStringArray m_paths;
    BOOL m_bPlaying = FALSE;
    int m_nIndex = 0;
};
