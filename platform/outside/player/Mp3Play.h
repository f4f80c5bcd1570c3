#pragma once
// The MP3 player control as the audio-CD burner hosts it: class id
// {3B00B10D-6EF0-11D1-A6AA-0020AFE4DE54}, wrapper CMp3Play, event PlayEnded (2, no
// arguments) through the container's event-sink map.
#include "platform/mfc/afxdisp.h"
#include "platform/mfc/afxwin.h"

#define MP3PLAY_CLSID "{3B00B10D-6EF0-11D1-A6AA-0020AFE4DE54}"

// Registers the control's class id (programs call it once at start-up, before their dialog).
BOOL RegisterMp3PlayControl();

class CMp3Play : public CWnd
{
public:
    // Method 17: exactly one path non-empty; 0 when the file can be played (see
    // Mp3PlayControl.h for the other results); -1 without the control.
    short Open(LPCTSTR mp3File, LPCTSTR wavFile);
    // Method 18: plays the opened file from its start, asynchronously.
    short Play();
    // Method 21: stops the playback.
    short Stop();
};
