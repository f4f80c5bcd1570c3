/*
 * Passes the wrapper's calls on to the hosted Mp3PlayControl, which does the work. The control is
 * looked up anew on each call, so a window without one answers -1 instead of failing.
 */
#include "platform/outside/player/Mp3Play.h"

#include "platform/outside/player/Mp3PlayControl.h"

BOOL RegisterMp3PlayControl()
{
    return AfxRegisterHostedControl(MP3PLAY_CLSID, [] { return std::make_unique<player::Mp3PlayControl>(); });
}

short CMp3Play::Open(LPCTSTR mp3File, LPCTSTR wavFile)
{
    auto* c = AfxGetHostedControl<player::Mp3PlayControl>(this);
    return c ? c->Open(mp3File, wavFile) : -1;
}

short CMp3Play::Play()
{
    auto* c = AfxGetHostedControl<player::Mp3PlayControl>(this);
    return c ? c->Play() : -1;
}

short CMp3Play::Stop()
{
    auto* c = AfxGetHostedControl<player::Mp3PlayControl>(this);
    return c ? c->Stop() : -1;
}
