/*
 * Answers a paste's questions about the clipboard one format at a time. The object stores only a
 * flag, so until AttachClipboard() succeeds the other calls report nothing.
 */
#include "platform/mfc/clipboard/OleDataObject.h"

#include "platform/mfc/internal/Clipboard_p.h"

BOOL COleDataObject::AttachClipboard()
{
    // The clipboard is read again on every question.
    attached_ = mfc_internal::clipboardReachable();
    return attached_ ? TRUE : FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC)
{
    return attached_ && IsClipboardFormatAvailable(format);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC)
{
    if (!attached_)
        return nullptr;
    QByteArray bytes = mfc_internal::clipboardBytes(format);
    // Empty bytes become null rather than a zero-sized block.
    return bytes.isEmpty() ? nullptr : mfc_internal::blockOf(bytes);
}
