#pragma once
// What another program offers on the X server, as MIME data: its targets read once, a
// target's bytes fetched when first asked for and kept; the text targets are text/plain.
#include <QMimeData>
#include <map>
#include <string>

namespace mfc_internal
{

class X11Selection;

class X11Offer : public QMimeData
{
public:
    explicit X11Offer(X11Selection& x)
        : x_(x)
    {
    }
    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;
    // False while the owner's targets could not be read.
    bool known() const;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    bool load() const;

    X11Selection& x_;
    mutable bool loaded_ = false;
    mutable QStringList types_;
    mutable std::map<QString, std::string> targetOf_;
    mutable std::map<QString, QByteArray> fetched_;
};

} // namespace mfc_internal
