// The view's costs at zoom 1.4: rendering a page of 50 and of 1000 mixed objects (the cost
// should grow with the objects: 1000 within 25 times 50), and the redraw of the visible part
// after a move, which copies the back buffer and draws the trackers without rendering.
#include "labelapp/view/ZelvaneView.h"
#include "labelapp/view/bench/BenchProgram.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "resources/zelvane/resource.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// One program with a document, its view and a page of objects.
struct Program : view_bench::BenchProgram {
    Program()
        : BenchProgram(1000, 800, false)
    {
    }
    // Shapes, texts and circular texts spread over the disc page.
    void fill(int count)
    {
        doc()->OnNewDocument();
        for (int i = 0; i < count; ++i) {
            const int x = (i * 1237) % 10000, y = -((i * 733) % 10000);
            CBaseObject* object;
            if (i % 3 == 0)
                object = new CShape(CRect(x, y, x + 1500, y - 1000), i % 4, RGB(i, 100, 200), 0);
            else if (i % 3 == 1)
                object = new CText(CRect(x, y, x + 3000, y - 800), 0, "Track <title01> on the label");
            else
                object
                    = new CCirText(CPoint(6000, -6000), 2000.0 + i % 3000, i * 7.0, 0, "around", TRUE, FALSE);
            doc()->AddObject(object);
        }
    }
};

Program& program()
{
    static Program p;
    return p;
}

void BM_RenderPage(benchmark::State& state)
{
    Program& p = program();
    g_fZoom = 1.4f;
    p.fill(int(state.range(0)));
    for (auto _ : state)
        p.view()->RenderPage();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderPage)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RedrawAfterMove(benchmark::State& state)
{
    Program& p = program();
    g_fZoom = 1.4f;
    p.fill(int(state.range(0)));
    CBaseObject* moved = static_cast<CBaseObject*>(p.doc()->m_pCurPage->m_objects.GetTail());
    p.view()->SelectObject(moved);
    for (auto _ : state) {
        moved->m_x = (moved->m_x + 10) % 5000;
        p.view()->Invalidate(FALSE);
        p.view()->UpdateWindow();
    }
}
BENCHMARK(BM_RedrawAfterMove)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
