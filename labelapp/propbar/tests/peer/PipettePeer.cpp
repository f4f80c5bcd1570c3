// The property bar's controls on a real X server, driven from outside by pipette_drag.py.
//   pipette_peer drag        a colour button and a window of colour 0C2238; prints
//                            "ready BX BY SX SY" (screen centres of the button and of that
//                            window), then "colour RRGGBB" once the button's colour changed
//   pipette_peer shot PATH   the bar showing a text object's dialog, saved as a picture
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/propbar/tests/PropbarTesting.h"
#include "labeldoc/objects/Text.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <string>

using namespace propbar_test;

namespace
{

class ButtonHost : public Host
{
public:
    using Host::Host;
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        if (HIWORD(w) == BN_CLICKED && l == (LPARAM)button.m_hWnd) {
            const COLORREF c = button.GetColor();
            std::printf("colour %02X%02X%02X\n", GetRValue(c), GetGValue(c), GetBValue(c));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return Host::OnCommand(w, l);
    }
    CColorButton button;
};

CPoint screenCentre(CWnd& wnd)
{
    CRect r;
    wnd.GetWindowRect(&r);
    return r.CenterPoint();
}

int drag(QApplication& app)
{
    ButtonHost host(CRect(20, 20, 220, 100));
    host.button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 60, 40), &host, 1016);
    CWnd swatch;
    swatch.CreateEx(0, AfxRegisterWndClass(0, nullptr, CreateSolidBrush(RGB(12, 34, 56))), "swatch",
        WS_POPUP | WS_VISIBLE, CRect(260, 20, 320, 80), nullptr, 0);
    QTimer::singleShot(500, [&] {
        const CPoint b = screenCentre(host.button), s = screenCentre(swatch);
        std::printf("ready %ld %ld %ld %ld\n", (long)b.x, (long)b.y, (long)s.x, (long)s.y);
        std::fflush(stdout);
    });
    const int result = app.exec();
    swatch.DestroyWindow();
    return result;
}

int shot(QApplication& app, const char* path)
{
    Host host(CRect(0, 0, 460, 90));
    FakeTarget target;
    CObjPropertyBar bar;
    bar.Create("Object Properties", &host, CSize(435, 60), FALSE, 125);
    bar.MoveWindow(CRect(5, 5, 455, 85));
    auto* text = new CText(CRect(100, -200, 3100, -1200), RGB(200, 30, 30), "<albumtitle>");
    text->m_nAlign = DT_CENTER;
    target.page.m_objects.AddTail(text);
    QTimer::singleShot(300, [&] { bar.SetObject(text); });
    QTimer::singleShot(1000, [&] {
        QApplication::primaryScreen()->grabWindow(0, 0, 0, 460, 90).save(path);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "drag")
        return drag(app);
    if (command == "shot" && argc > 2)
        return shot(app, argv[2]);
    std::fprintf(stderr, "usage: pipette_peer drag | shot PATH\n");
    return 3;
}
