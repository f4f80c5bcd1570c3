// Which sink CDSUITE_AUDIO names.
#include "platform/outside/player/Sinks_p.h"

namespace player
{

// Writes notice only when falling back to silence, so the caller must pass a string.
std::unique_ptr<AudioSink> makeAudioSink(const char* setting, std::string* notice)
{
    std::string s = setting ? setting : "";
    if (s == "null")
        return makeNullSink();
    // rfind from position 0 matches a prefix only. The size test sends a bare "file:" on to the
    // unknown-setting notice.
    if (s.rfind("file:", 0) == 0 && s.size() > 5) {
        std::string why;
        if (auto sink = makeFileSink(s.substr(5), &why))
            return sink;
        *notice = "CDSUITE_AUDIO: cannot write " + s.substr(5) + ": " + why + "; the preview plays silently";
        return makeNullSink();
    }
    if (!s.empty()) {
        *notice = "CDSUITE_AUDIO: \"" + s + "\" is none of null, file:<path>; the preview plays silently";
        return makeNullSink();
    }
    // Reached only with the setting unset or empty; notice is left untouched when a device is
    // found.
    if (auto sink = makeQtSink())
        return sink;
    *notice = "No sound output device: the preview plays silently";
    return makeNullSink();
}

} // namespace player
