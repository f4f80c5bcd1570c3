#pragma once
// Inside the window layer: the clipboard's Windows formats as MIME data.
#include "platform/win/GlobalMemory.h"
#include "platform/win/wintypes.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class QMimeData;

namespace mfc_internal
{

// Whether the clipboard can be read (a GUI application, not held open by another program),
// and a format's bytes as GetClipboardData would give them, without opening it.
bool clipboardReachable();
QByteArray clipboardBytes(UINT format);
// A global memory block's bytes (bounded by its size), and a new moveable block holding bytes.
QByteArray blockBytes(HGLOBAL block);
HGLOBAL blockOf(const QByteArray& bytes);
// The private MIME type of a registered format (empty for none).
QString registeredFormatMime(UINT format);
// Puts a format's block on `mime` as the types other programs read. False for a format the
// layer cannot offer or a block it cannot read.
bool offerFormat(QMimeData& mime, UINT format, const QByteArray& block);
// Whether `mime` holds something a format can be made from, and the block made from it
// (empty when it cannot).
bool formatAvailable(const QMimeData& mime, UINT format);
QByteArray formatBlock(const QMimeData& mime, UINT format);
// The local files a file list of URLs names, as the bytes of their paths (names that are not
// UTF-8 included), and whether bytes are UTF-8 (a drop list of 16-bit names can carry them).
std::vector<std::string> localFiles(const QMimeData& mime);
bool validUtf8(const std::string& bytes);

} // namespace mfc_internal
