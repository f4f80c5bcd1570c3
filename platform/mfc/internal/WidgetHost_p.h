#pragma once
// Inside the window layer: the Qt widget base for windows, which turns Qt events into the
// window messages of its HWND and paints from the window's surface or natively, as the
// window procedure decides.
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QEvent>
#include <QPaintEvent>
#include <utility>

namespace mfc_internal
{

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
