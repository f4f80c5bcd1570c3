// The clipboard on Qt's: one window opens it at a time; what a program places is published
// at once with every type other programs read, and what another program placed is turned
// into global memory blocks when asked for (on X11 read over the layer's own connection).
#include "platform/mfc/WinUser.h"
#include "platform/mfc/clipboard/X11Offer.h"
#include "platform/mfc/clipboard/X11Selection.h"
#include "platform/mfc/internal/Clipboard_p.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <map>
#include <memory>

using namespace mfc_internal;

namespace
{

struct ClipboardState {
    bool open = false;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    int heldElsewhere = 0;
    // Blocks this program placed (the clipboard owns them) and the data published for them.
    std::map<UINT, HGLOBAL> placed;
    const QMimeData* published = nullptr;
    // Blocks made from another program's data, for as long as that data stays.
    std::map<UINT, HGLOBAL> fetched;
    const QMimeData* fetchedFrom = nullptr;
    // On X11, what another program offers, for the change it was read at.
    std::unique_ptr<X11Offer> x11Offer;
    unsigned x11Generation = 0;
    // Counts the clipboard's changes, so a new QMimeData at an old address is not mistaken.
    unsigned changes = 0, publishedAt = 0, fetchedAt = 0;
    bool watching = false;
    // IsClipboardFormatAvailable's answers while the clipboard stays as it was: every menu and
    // toolbar update asks, and asking the window system is a round trip to it.
    std::map<UINT, bool> answers;
    unsigned answeredAt = 0, edits = 0, answeredEdits = 0;
    bool answered = false;
};

ClipboardState& state()
{
    static ClipboardState s;
    return s;
}

void freeAll(std::map<UINT, HGLOBAL>& blocks)
{
    for (auto& [format, block] : blocks)
        GlobalFree(block);
    blocks.clear();
}

QClipboard* clipboard()
{
    QClipboard* c = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
    ClipboardState& s = state();
    if (c && !s.watching) {
        s.watching = true;
        QObject::connect(c, &QClipboard::dataChanged, [] { ++state().changes; });
        // The application ends: so do the blocks it left on the clipboard.
        QObject::connect(c, &QObject::destroyed, [] {
            ClipboardState& st = state();
            freeAll(st.placed);
            freeAll(st.fetched);
            st = ClipboardState {};
        });
    }
    return c;
}

// True while the clipboard still shows what this program placed.
bool showsOurs(QClipboard* c)
{
    ClipboardState& s = state();
    return s.published && c->mimeData() == s.published && s.changes == s.publishedAt;
}

// What another program offers. On X11 it is read over the layer's own connection, which
// waits for a slow owner as long as it makes progress; Qt's clipboard still serves what this
// process placed, and every other platform. `sure`: a round trip makes sure no earlier change
// of the clipboard is missed; otherwise the change notices received so far count.
const QMimeData* othersData(QClipboard* c, bool sure)
{
    X11Selection* x = X11Selection::get();
    if (!x || c->ownsClipboard())
        return c->mimeData();
    ClipboardState& s = state();
    const unsigned generation = x->generation(sure);
    if (!s.x11Offer || generation != s.x11Generation) {
        s.x11Offer = std::make_unique<X11Offer>(*x);
        s.x11Generation = generation;
        ++s.changes;
    }
    return s.x11Offer.get();
}

// Whether what `mime` offers has been read (answers about it can be kept).
bool readable(const QMimeData* mime)
{
    const ClipboardState& s = state();
    return !s.x11Offer || mime != s.x11Offer.get() || s.x11Offer->known();
}

// Drops blocks of data the clipboard no longer holds.
void forgetStale(QClipboard* c, bool sure)
{
    ClipboardState& s = state();
    if (s.published && !showsOurs(c)) {
        freeAll(s.placed);
        s.published = nullptr;
        s.owner = nullptr;
    }
    if (s.published)
        return;
    const QMimeData* now = othersData(c, sure);
    if (s.fetchedFrom && (now != s.fetchedFrom || s.changes != s.fetchedAt)) {
        freeAll(s.fetched);
        s.fetchedFrom = nullptr;
    }
}

void publish(QClipboard* c)
{
    ClipboardState& s = state();
    auto* mime = new QMimeData;
    for (const auto& [format, block] : s.placed)
        offerFormat(*mime, format, blockBytes(block));
    c->setMimeData(mime);
    s.published = mime;
    s.publishedAt = s.changes;
}

// The block of a format: the one placed by this program, or one made from another program's
// data and kept while that data stays.
HGLOBAL blockFor(UINT format, bool sure)
{
    ClipboardState& s = state();
    QClipboard* c = clipboard();
    forgetStale(c, sure);
    if (s.published) {
        auto it = s.placed.find(format);
        return it == s.placed.end() ? nullptr : it->second;
    }
    auto it = s.fetched.find(format);
    if (it != s.fetched.end())
        return it->second;
    const QMimeData* mime = othersData(c, false);
    if (!mime)
        return nullptr;
    QByteArray bytes = formatBlock(*mime, format);
    if (bytes.isEmpty())
        return nullptr;
    HGLOBAL block = blockOf(bytes);
    if (block) {
        s.fetched[format] = block;
        s.fetchedFrom = mime;
        s.fetchedAt = s.changes;
    }
    return block;
}

bool failNotOpen()
{
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& s = state();
    QClipboard* c = clipboard();
    if (!c || s.heldElsewhere || (s.open && s.openedBy != owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A round trip first: a change another program made just before is seen.
    forgetStale(c, true);
    s.open = true;
    s.openedBy = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = state();
    if (!s.open)
        return failNotOpen();
    s.open = false;
    s.openedBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = state();
    QClipboard* c = clipboard();
    if (!s.open || !c)
        return failNotOpen();
    freeAll(s.placed);
    freeAll(s.fetched);
    s.fetchedFrom = nullptr;
    c->clear();
    s.published = nullptr;
    s.owner = s.openedBy;
    ++s.edits;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem)
{
    ClipboardState& s = state();
    QClipboard* c = clipboard();
    if (!s.open || !c) {
        failNotOpen();
        return nullptr;
    }
    QMimeData probe;
    if (!mem || !offerFormat(probe, format, blockBytes(mem))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    forgetStale(c, false);
    auto it = s.placed.find(format);
    if (it != s.placed.end() && it->second != mem)
        GlobalFree(it->second);
    s.placed[format] = mem;
    publish(c);
    ++s.edits;
    return mem;
}

HANDLE GetClipboardData(UINT format)
{
    if (!state().open || !clipboard()) {
        failNotOpen();
        return nullptr;
    }
    return blockFor(format, false);
}

bool mfc_internal::clipboardReachable()
{
    return clipboard() && !state().heldElsewhere;
}

QByteArray mfc_internal::clipboardBytes(UINT format)
{
    if (!clipboardReachable())
        return QByteArray();
    HGLOBAL block = blockFor(format, true);
    return block ? blockBytes(block) : QByteArray();
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* c = clipboard();
    if (!c)
        return FALSE;
    ClipboardState& s = state();
    // Another program's changes as far as they have been told, without a round trip.
    if (!s.published)
        othersData(c, false);
    if (!s.answered || s.answeredAt != s.changes || s.answeredEdits != s.edits) {
        s.answers.clear();
        s.answered = true;
        s.answeredAt = s.changes;
        s.answeredEdits = s.edits;
    } else if (auto it = s.answers.find(format); it != s.answers.end()) {
        return it->second ? TRUE : FALSE;
    }
    forgetStale(c, false);
    bool available, keep = true;
    if (s.published) {
        available = s.placed.count(format) != 0;
    } else {
        const QMimeData* mime = othersData(c, false);
        available = mime && formatAvailable(*mime, format);
        // An owner that did not answer is asked again next time.
        keep = readable(mime);
    }
    if (keep)
        s.answers[format] = available;
    return available ? TRUE : FALSE;
}

HWND GetClipboardOwner()
{
    QClipboard* c = clipboard();
    if (!c)
        return nullptr;
    forgetStale(c, false);
    return state().owner;
}

mfc_testing::ClipboardHeldElsewhere::ClipboardHeldElsewhere()
{
    ++state().heldElsewhere;
}

mfc_testing::ClipboardHeldElsewhere::~ClipboardHeldElsewhere()
{
    --state().heldElsewhere;
}
