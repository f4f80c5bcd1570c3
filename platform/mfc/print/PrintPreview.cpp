// The print preview window: the pages of a print job drawn once through the job's own page
// loop into Qt's preview, with page navigation, zoom, Print and Close.
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/PrinterDC.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/print/PrintInfo.h"
#include "platform/mfc/wnd/Wnd.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// The preview's window. Tests find it by its object name and its actions by theirs.
class PreviewWindow : public QDialog
{
public:
    PreviewWindow(QPrinter* printer, QWidget* parent)
        : QDialog(parent)
        , pages_(new QPrintPreviewWidget(printer, this))
    {
        setObjectName("mfcPrintPreview");
        setWindowTitle("Print Preview");
        auto* bar = new QToolBar(this);
        print_ = add(bar, "print", "&Print...");
        next_ = add(bar, "nextPage", "&Next Page");
        prev_ = add(bar, "prevPage", "Pre&v Page");
        twoPage_ = add(bar, "twoPage", "&Two Page");
        zoomIn_ = add(bar, "zoomIn", "Zoom &In");
        zoomOut_ = add(bar, "zoomOut", "Zoom &Out");
        QAction* close = add(bar, "close", "&Close");
        status_ = new QLabel(this);
        status_->setObjectName("pageDescription");

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(pages_, 1);
        layout->addWidget(status_);
        pages_->setZoomMode(QPrintPreviewWidget::FitInView);
        resize(800, 900);

        connect(print_, &QAction::triggered, this, [this] {
            printChosen_ = true;
            accept();
        });
        connect(close, &QAction::triggered, this, &QDialog::reject);
        connect(next_, &QAction::triggered, this, [this] { step(1); });
        connect(prev_, &QAction::triggered, this, [this] { step(-1); });
        connect(twoPage_, &QAction::triggered, this, [this] {
            const bool two = pages_->viewMode() != QPrintPreviewWidget::FacingPagesView;
            pages_->setViewMode(
                two ? QPrintPreviewWidget::FacingPagesView : QPrintPreviewWidget::SinglePageView);
            twoPage_->setText(two ? "&One Page" : "&Two Page");
            pages_->fitInView();
            follow();
        });
        connect(zoomIn_, &QAction::triggered, this, [this] { pages_->zoomIn(1.5); });
        connect(zoomOut_, &QAction::triggered, this, [this] { pages_->zoomOut(1.5); });
        connect(pages_, &QPrintPreviewWidget::previewChanged, this, [this] { follow(); });
    }

    QPrintPreviewWidget* pages() const { return pages_; }
    bool printChosen() const { return printChosen_; }

private:
    QAction* add(QToolBar* bar, const char* name, const char* text)
    {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        return a;
    }

    void step(int by)
    {
        pages_->setCurrentPage(pages_->currentPage() + by);
        follow();
    }

    // The buttons and the page line follow the page shown.
    void follow()
    {
        const int page = pages_->currentPage(), count = pages_->pageCount();
        next_->setEnabled(page < count);
        prev_->setEnabled(page > 1);
        twoPage_->setEnabled(count > 1);
        status_->setText(count ? QString("Page %1 of %2").arg(page).arg(count) : QString());
    }

    QPrintPreviewWidget* pages_;
    QAction *print_, *next_, *prev_, *twoPage_, *zoomIn_, *zoomOut_;
    QLabel* status_;
    bool printChosen_ = false;
};

} // namespace

namespace mfc_print
{

void PrintPreview(
    const PrintView& view, CWnd* owner, const CString& docName, const std::function<void()>& print)
{
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!PreparePrinting(view, owner, &info))
        return;
    QPrinter* printer = printerOf(*info.m_pPD);
    if (!printer)
        return;
    mfc_internal::Window* ow = owner ? mfc_internal::find(owner->m_hWnd) : nullptr;
    PreviewWindow window(printer, ow && ow->widget ? ow->widget->window() : nullptr);
    // Qt asks for the pages when the preview first shows; they are drawn that once and kept,
    // since a view may print each of its parts only once per job.
    bool drawn = false;
    QObject::connect(window.pages(), &QPrintPreviewWidget::paintRequested, &window, [&](QPrinter* target) {
        HDC hdc = drawn ? nullptr : mfc_internal::createPrinterDC(target);
        if (!hdc)
            return;
        drawn = true;
        CDC dc;
        dc.Attach(hdc);
        dc.m_bPrinting = TRUE;
        RunPages(view, &dc, &info, docName);
        dc.Detach();
        DeleteDC(hdc);
    });
    window.exec();
    if (window.printChosen() && print)
        print();
}

} // namespace mfc_print
