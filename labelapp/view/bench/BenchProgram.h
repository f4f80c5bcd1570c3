#pragma once
// The label designer's document, frame and view made as the program makes them at its start,
// for the view's benchmarks.
#include "labelapp/view/ZelvaneView.h"

namespace view_bench
{

struct BenchProgram {
    // A main window of `width` x `height` pixels, shown or not.
    BenchProgram(int width, int height, bool show);
    CZelvaneDoc* doc();
    CZelvaneView* view();

    CWinApp app;
    CSingleDocTemplate* tmpl;
};

} // namespace view_bench
