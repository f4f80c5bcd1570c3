/*
 * Translates between MIME types and the targets of a clipboard owner. load() fills the type list
 * and the type-to-target map together; the queries call it first and then read those tables, and
 * retrieveData() uses the map to choose what X11Selection fetches.
 */
#include "platform/mfc/clipboard/X11Offer.h"

#include "platform/mfc/clipboard/X11Selection.h"

#include <algorithm>

using namespace mfc_internal;

namespace
{

const char* const kText = "text/plain";
// The text targets, best first: UTF-8 ones, then Latin-1 (STRING).
const char* const kTextTargets[] = { "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING" };
const char* const kLatin1 = "STRING";

} // namespace

bool X11Offer::load() const
{
    if (loaded_)
        return true;
    const std::vector<std::string>* targets = x_.targets();
    // loaded_ stays false here, so the next query tries again.
    if (!targets)
        return false;
    loaded_ = true;
    // Only the best match is kept: with both STRING and UTF8_STRING on offer, text/plain is read
    // from UTF8_STRING.
    for (const char* t : kTextTargets)
        if (std::find(targets->begin(), targets->end(), t) != targets->end()) {
            targetOf_[kText] = t;
            types_ << kText;
            break;
        }
    for (const std::string& t : *targets) {
        const QString type = QString::fromStdString(t);
        // MIME types only: the protocol's own targets (TARGETS, TIMESTAMP, MULTIPLE...) and the
        // text ones above are no data types.
        if (!type.contains('/') || type.startsWith("text/plain") || targetOf_.count(type))
            continue;
        targetOf_[type] = t;
        types_ << type;
    }
    return true;
}

bool X11Offer::known() const
{
    return load();
}

QStringList X11Offer::formats() const
{
    load();
    return types_;
}

bool X11Offer::hasFormat(const QString& type) const
{
    load();
    return targetOf_.count(type) != 0;
}

QVariant X11Offer::retrieveData(const QString& type, QMetaType) const
{
    if (auto it = fetched_.find(type); it != fetched_.end())
        return it->second;
    load();
    auto target = targetOf_.find(type);
    if (target == targetOf_.end())
        return QVariant();
    std::optional<QByteArray> bytes = x_.fetch(target->second);
    if (!bytes)
        return QVariant(); // asked again next time
    // Keeps text/plain in UTF-8 whichever target supplied it: the Latin-1 byte E9 becomes C3 A9.
    if (target->second == kLatin1)
        bytes = QString::fromLatin1(*bytes).toUtf8();
    return fetched_[type] = *bytes;
}
