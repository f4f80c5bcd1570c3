// The silent sink: frames are dropped at the pace they would be played.
#include "platform/outside/player/ClockPacer.h"
#include "platform/outside/player/Sinks_p.h"

namespace player
{

namespace
{

class NullSink : public AudioSink
{
public:
    int rate() const override { return kSinkRate; }
    bool begin() override
    {
        pacer_.start();
        return true;
    }
    bool write(const int16_t*, size_t count) override { return pacer_.pace(count); }
    bool drain() override { return pacer_.drain(); }
    void cancel() override { pacer_.cancel(); }
    void end() override { }

private:
    ClockPacer pacer_ { kSinkRate };
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink()
{
    return std::make_unique<NullSink>();
}

} // namespace player
