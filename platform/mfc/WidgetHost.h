#pragma once
// The Qt widget base for windows: turns Qt events into the window messages of its HWND
// and paints from the window's surface or natively, as the window procedure decides.
#include "platform/mfc/WindowImpl.h"

#include <QPaintEvent>
#include <utility>

namespace mfc_internal
{

// Translates one Qt event of a window's widget. Returns true when the event was
// consumed; `native` runs Qt's own handling.
bool translateEvent(Window* w, QWidget* widget, QEvent* e, const std::function<bool(QEvent*)>& native);

template <class Base> class Host : public Base, public HostLink
{
public:
    template <class... A>
    explicit Host(Window* w, A&&... args)
        : Base(std::forward<A>(args)...)
        , rec_(w)
    {
        w->host = this;
    }
    ~Host() override
    {
        if (rec_)
            rec_->host = nullptr;
    }
    void detachRecord() override { rec_ = nullptr; }
    Window* record() const { return rec_; }

protected:
    bool event(QEvent* e) override
    {
        if (!rec_)
            return Base::event(e);
        return translateEvent(rec_, this, e, [this](QEvent* ev) { return Base::event(ev); });
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (!rec_) {
            Base::paintEvent(e);
            return;
        }
        paintWindow(rec_, this, e, [this](QPaintEvent* ev) { Base::paintEvent(ev); });
    }

    Window* rec_;
};

} // namespace mfc_internal
