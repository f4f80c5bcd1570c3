#include "platform/mfc/clipboard/X11Selection.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

using namespace mfc_internal;

namespace
{

using Clock = std::chrono::steady_clock;

const int kPatienceMs = 30000;
// Beyond this an owner's data is refused rather than held (pictures are far smaller).
const qsizetype kMostBytes = qsizetype(256) << 20;
// A property is read in pieces of this many 32-bit units.
const uint32_t kPieceUnits = 1u << 20;

template <class T> std::unique_ptr<T, decltype(&std::free)> owned(T* p)
{
    return { p, &std::free };
}

uint8_t kind(const xcb_generic_event_t* e)
{
    return e->response_type & 0x7F;
}

} // namespace

int mfc_internal::clipboardPatienceMs()
{
#ifdef SUITE_TEST_HOOKS
    static const int ms = [] {
        const char* v = std::getenv("CDSUITE_TEST_CLIPBOARD_PATIENCE_MS");
        return v ? std::clamp(std::atoi(v), 100, kPatienceMs) : kPatienceMs;
    }();
    return ms;
#else
    return kPatienceMs;
#endif
}

X11Selection* X11Selection::get()
{
    static X11Selection* reader = []() -> X11Selection* {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto* r = new X11Selection;
        if (r->connect())
            return r;
        delete r;
        return nullptr;
    }();
    return reader;
}

bool X11Selection::connect()
{
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    auto version = owned(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 1, 0), nullptr));
    if (!screens.rem || !fixes || !fixes->present || !version) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return false;
    }
    fixesEvent_ = fixes->first_event;

    // The names are asked for together: one round trip.
    const char* const names[] = { "CLIPBOARD", "TARGETS", "INCR", "CDSUITE_CLIPBOARD_TIME",
        "CDSUITE_CLIPBOARD_DATA", "CDSUITE_CLIPBOARD_DATA_2" };
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c_, 0, uint16_t(strlen(names[i])), names[i]);
    uint32_t* into[] = { &clipboard_, &targetsAtom_, &incr_, &stamp_, &property_, &spareProperty_ };
    for (size_t i = 0; i < std::size(names); ++i) {
        auto r = owned(xcb_intern_atom_reply(c_, cookies[i], nullptr));
        *into[i] = r ? r->atom : 0;
        atoms_[names[i]] = *into[i];
    }

    window_ = xcb_generate_id(c_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screens.data->root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_xfixes_select_selection_input(c_, window_, clipboard_,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    auto owner = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    if (!owner || !clipboard_ || !property_ || !spareProperty_) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return false;
    }
    owner_ = owner->owner;
    generation_ = 1;
    return true;
}

// A connection the server closed reads as an empty clipboard from then on.
bool X11Selection::broken()
{
    if (!xcb_connection_has_error(c_))
        return false;
    if (owner_) {
        owner_ = 0;
        ++generation_;
    }
    return true;
}

uint32_t X11Selection::atom(const std::string& name)
{
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    auto r = owned(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.data()), nullptr));
    const uint32_t a = r ? r->atom : 0;
    if (a) {
        atoms_[name] = a;
        names_[a] = name;
    }
    return a;
}

// Learns the names of atoms not seen yet, asking for all of them at once.
void X11Selection::nameAtoms(const std::vector<uint32_t>& atoms)
{
    std::vector<std::pair<uint32_t, xcb_get_atom_name_cookie_t>> asked;
    for (uint32_t a : atoms)
        if (a && !names_.count(a))
            asked.emplace_back(a, xcb_get_atom_name(c_, a));
    for (auto& [a, cookie] : asked) {
        auto r = owned(xcb_get_atom_name_reply(c_, cookie, nullptr));
        if (!r)
            continue;
        std::string name(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())));
        atoms_.emplace(name, a);
        names_[a] = std::move(name);
    }
}

// A change of the clipboard's owner: a new owner (or the same one again, with new data), or
// none since its window or its client went.
bool X11Selection::noteChange(const void* event)
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    if (kind(e) != uint8_t(fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY))
        return false;
    const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
    if (n->selection != clipboard_)
        return false;
    owner_ = n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? n->owner : 0;
    lastTime_ = std::max({ lastTime_, n->timestamp, n->selection_timestamp });
    ++generation_;
    if (transferring_)
        changedDuringTransfer_ = true;
    return true;
}

// The events received so far go through the change notices; the first one `wanted` accepts is
// returned (the caller frees it). Null when the clipboard changes during a transfer, when the
// connection breaks, or after the patience without it.
template <class Wanted> void* X11Selection::waitFor(Wanted wanted)
{
    const auto patience = std::chrono::milliseconds(clipboardPatienceMs());
    const Clock::time_point since = Clock::now();
    for (;;) {
        xcb_flush(c_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if (noteChange(e) && transferring_) {
                std::free(e);
                return nullptr;
            }
            if (wanted(e))
                return e;
            std::free(e);
        }
        if (broken())
            return nullptr;
        const auto left = patience - (Clock::now() - since);
        if (left <= Clock::duration::zero())
            return nullptr;
        pollfd p { xcb_get_file_descriptor(c_), POLLIN, 0 };
        poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
    }
}

// A round trip that also reads the server's time: an empty append to a property of our
// window, whose notice comes after every event the server sent before it.
bool X11Selection::stamp()
{
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_INTEGER, 8, 0, nullptr);
    auto* e = static_cast<xcb_generic_event_t*>(waitFor([this](const xcb_generic_event_t* event) {
        const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return kind(event) == XCB_PROPERTY_NOTIFY && n->window == window_ && n->atom == stamp_;
    }));
    if (!e)
        return false;
    lastTime_ = std::max(lastTime_, reinterpret_cast<xcb_property_notify_event_t*>(e)->time);
    std::free(e);
    return true;
}

unsigned X11Selection::generation(bool sure)
{
    if (broken())
        return generation_;
    if (sure) {
        stamp();
    } else {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            noteChange(e);
            std::free(e);
        }
    }
    return generation_;
}

const std::vector<std::string>* X11Selection::targets()
{
    if (targetsAt_ == generation_)
        return &targets_;
    targets_.clear();
    if (!owner_) {
        targetsAt_ = generation_;
        return &targets_;
    }
    const unsigned asked = generation_;
    std::optional<QByteArray> list = transfer(targetsAtom_);
    if (!list || generation_ != asked)
        return nullptr;
    std::vector<uint32_t> atoms(size_t(list->size()) / 4);
    std::memcpy(atoms.data(), list->constData(), atoms.size() * 4);
    nameAtoms(atoms);
    for (uint32_t a : atoms)
        if (auto it = names_.find(a); it != names_.end())
            targets_.push_back(it->second);
    targetsAt_ = generation_;
    return &targets_;
}

std::optional<QByteArray> X11Selection::fetch(const std::string& target)
{
    if (broken() || !owner_)
        return std::nullopt;
    const uint32_t a = atom(target);
    return a ? transfer(a) : std::nullopt;
}

// The property's value, read in pieces and then deleted (which, during an incremental
// transfer, asks the owner for the next part).
std::optional<QByteArray> X11Selection::readProperty(uint32_t* type)
{
    QByteArray out;
    uint32_t offset = 0;
    for (;;) {
        auto r = owned(xcb_get_property_reply(c_,
            xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits),
            nullptr));
        if (!r)
            return std::nullopt;
        *type = r->type;
        const int length = xcb_get_property_value_length(r.get());
        if (out.size() + length > kMostBytes)
            return std::nullopt;
        out.append(static_cast<const char*>(xcb_get_property_value(r.get())), length);
        if (r->bytes_after == 0)
            break;
        offset += uint32_t(length) / 4;
    }
    xcb_delete_property(c_, window_, property_);
    return out;
}

// One conversion of the clipboard to `target`: the owner's answer, then the data in one
// property or, for large data, in parts (INCR). Each wait has the whole patience: a transfer
// that goes on making progress is never cut short.
std::optional<QByteArray> X11Selection::transfer(uint32_t target)
{
    if (!lastTime_ && !stamp())
        return std::nullopt;
    const uint32_t when = lastTime_;
    transferring_ = true;
    changedDuringTransfer_ = false;
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, when);
    std::optional<QByteArray> out;
    bool finished = false;
    auto* answer = static_cast<xcb_generic_event_t*>(waitFor([&](const xcb_generic_event_t* e) {
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        // A late answer to an earlier request names the other property.
        return kind(e) == XCB_SELECTION_NOTIFY && n->requestor == window_ && n->selection == clipboard_
            && n->target == target && (n->property == property_ || n->property == XCB_NONE);
    }));
    if (answer) {
        const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(answer)->property == XCB_NONE;
        std::free(answer);
        uint32_t type = 0;
        if (refused) {
            finished = true;
        } else if ((out = readProperty(&type)) && type == incr_) {
            out = QByteArray();
            for (;;) {
                auto* part = static_cast<xcb_generic_event_t*>(waitFor([this](const xcb_generic_event_t* e) {
                    const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                    return kind(e) == XCB_PROPERTY_NOTIFY && n->window == window_ && n->atom == property_
                        && n->state == XCB_PROPERTY_NEW_VALUE;
                }));
                if (!part) {
                    out.reset();
                    break;
                }
                std::free(part);
                std::optional<QByteArray> piece = readProperty(&type);
                if (!piece || out->size() + piece->size() > kMostBytes) {
                    out.reset();
                    break;
                }
                if (piece->isEmpty()) {
                    finished = true;
                    break;
                }
                out->append(*piece);
            }
        } else {
            finished = out.has_value();
        }
    }
    transferring_ = false;
    if (!finished || changedDuringTransfer_) {
        // An owner that answers late writes the property we asked for: the next transfer
        // asks for the other one.
        std::swap(property_, spareProperty_);
        return std::nullopt;
    }
    return out;
}
