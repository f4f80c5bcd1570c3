// The clipboard on Qt's: one window opens it at a time; what a program places is published
// at once with every type other programs read, and what another program placed is turned
// into global memory blocks when asked for.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Clipboard_p.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <map>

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

// Drops blocks of data the clipboard no longer holds.
void forgetStale(QClipboard* c)
{
    ClipboardState& s = state();
    if (s.published && !showsOurs(c)) {
        freeAll(s.placed);
        s.published = nullptr;
        s.owner = nullptr;
    }
    if (s.fetchedFrom && (c->mimeData() != s.fetchedFrom || s.changes != s.fetchedAt)) {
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
HGLOBAL blockFor(UINT format)
{
    ClipboardState& s = state();
    QClipboard* c = clipboard();
    forgetStale(c);
    if (s.published) {
        auto it = s.placed.find(format);
        return it == s.placed.end() ? nullptr : it->second;
    }
    auto it = s.fetched.find(format);
    if (it != s.fetched.end())
        return it->second;
    const QMimeData* mime = c->mimeData();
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
    forgetStale(c);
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
    forgetStale(c);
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
    return blockFor(format);
}

bool mfc_internal::clipboardReachable()
{
    return clipboard() && !state().heldElsewhere;
}

QByteArray mfc_internal::clipboardBytes(UINT format)
{
    if (!clipboardReachable())
        return QByteArray();
    HGLOBAL block = blockFor(format);
    return block ? blockBytes(block) : QByteArray();
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* c = clipboard();
    if (!c)
        return FALSE;
    ClipboardState& s = state();
    if (!s.answered || s.answeredAt != s.changes || s.answeredEdits != s.edits) {
        s.answers.clear();
        s.answered = true;
        s.answeredAt = s.changes;
        s.answeredEdits = s.edits;
    } else if (auto it = s.answers.find(format); it != s.answers.end()) {
        return it->second ? TRUE : FALSE;
    }
    forgetStale(c);
    bool available;
    if (s.published) {
        available = s.placed.count(format) != 0;
    } else {
        const QMimeData* mime = c->mimeData();
        available = mime && formatAvailable(*mime, format);
    }
    s.answers[format] = available;
    return available ? TRUE : FALSE;
}

HWND GetClipboardOwner()
{
    QClipboard* c = clipboard();
    if (!c)
        return nullptr;
    forgetStale(c);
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
