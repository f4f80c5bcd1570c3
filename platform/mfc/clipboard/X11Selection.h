#pragma once
// Another program's clipboard on the X server, read over a connection of the layer's own:
// changes of owner come as XFixes notices, the owner's targets are asked once per change, and
// a transfer is waited for as long as it makes progress (Qt's reader gives up on every request
// after a fixed five seconds, and a loaded machine can answer later than that).
#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace mfc_internal
{

class X11Selection
{
public:
    // The reader of the X server the application shows on; null on any other platform or
    // when the server cannot be reached.
    static X11Selection* get();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Counts the clipboard's changes. `sure` makes a round trip first, after which every
    // earlier change has been seen; otherwise only the notices already received count.
    unsigned generation(bool sure);
    // The owner's targets, asked once per generation; null when the owner did not give them
    // (asked again next time).
    const std::vector<std::string>* targets();
    // One target's bytes; nothing when the owner refuses, when the clipboard changes or its
    // owner leaves during the transfer, or when the owner stays silent past the patience.
    std::optional<QByteArray> fetch(const std::string& target);

private:
    X11Selection() = default;
    bool connect();
    bool broken();
    uint32_t atom(const std::string& name);
    void nameAtoms(const std::vector<uint32_t>& atoms);
    // Events are xcb_generic_event_t, which cannot be declared ahead.
    template <class Wanted> void* waitFor(Wanted wanted);
    bool noteChange(const void* event);
    bool stamp();
    std::optional<QByteArray> readProperty(uint32_t* type);
    std::optional<QByteArray> transfer(uint32_t target);

    xcb_connection_t* c_ = nullptr;
    uint32_t window_ = 0;
    uint32_t clipboard_ = 0, targetsAtom_ = 0, incr_ = 0, stamp_ = 0;
    uint32_t property_ = 0, spareProperty_ = 0;
    uint8_t fixesEvent_ = 0;
    uint32_t owner_ = 0, lastTime_ = 0;
    unsigned generation_ = 0, targetsAt_ = ~0u;
    bool transferring_ = false, changedDuringTransfer_ = false;
    std::vector<std::string> targets_;
    std::map<std::string, uint32_t> atoms_;
    std::map<uint32_t, std::string> names_;
};

// How long a transfer may stay without progress (the owner's answer or its next part).
int clipboardPatienceMs();

} // namespace mfc_internal
