#pragma once
// The MP3 player control behind CMp3Play: opens one MP3 or WAVE file, plays it on a thread
// of its own into an AudioSink and raises PlayEnded (event 2) on the GUI thread when the file
// has been played to its end.
//
// Stop, a new Open or Play, and the control's destruction end the playback at once; the
// PlayEnded of a playback that was stopped or replaced is never raised, even when it was
// already on its way (each playback has a generation number, and only the current one's end
// counts).
#include "platform/mfc/afxdisp.h"
#include "platform/outside/player/AudioSink.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace audio
{
class AudioDecoder;
}

namespace player
{

constexpr DISPID kPlayEndedEvent = 2;

class Mp3PlayControl : public CHostedControl
{
public:
    // Plays into the sink CDSUITE_AUDIO names (AudioSink.h).
    Mp3PlayControl();
    explicit Mp3PlayControl(std::unique_ptr<AudioSink> sink);
    ~Mp3PlayControl() override;

    // Exactly one of the two paths, the other empty: 0 the file decodes and can be played,
    // 1 it is missing or cannot be read, 2 it is not audio of that kind, 3 both or neither
    // path given. Any playback ends first.
    short Open(LPCTSTR mp3File, LPCTSTR wavFile);
    // Plays the opened file from its start and returns at once: 0, or 1 with no file open.
    short Play();
    // Ends the playback; no PlayEnded follows.
    short Stop();

    // Test support: playback ends posted so far (delivered or not).
    unsigned endsPosted() const { return endsPosted_.load(); }

protected:
    void OnAttached() override;

private:
    static LRESULT CALLBACK endWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void stopPlayback();
    void run(std::unique_ptr<audio::AudioDecoder> decoder, unsigned generation);
    void onEnded(unsigned generation);
    AudioSink& sink();

    std::unique_ptr<AudioSink> sink_;
    bool sinkChosen_ = false;
    std::string path_;
    std::unique_ptr<audio::AudioDecoder> opened_;
    std::thread worker_;
    bool streaming_ = false; // begin() called, end() not yet
    std::atomic<unsigned> generation_ { 0 };
    std::atomic<unsigned> endsPosted_ { 0 };
    HWND endWindow_ = nullptr; // receives the ends of playbacks on the GUI thread
};

} // namespace player
