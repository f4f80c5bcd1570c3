#pragma once
// Printer device contexts on Qt's printer, for code that links Qt's print support (the
// drawing library itself does not).
#include "platform/mfc/gdi/GdiBridge.h"

#include <QPrinter>

namespace mfc_internal
{

// A device context that draws on a printer; the caller keeps the printer alive until
// DeleteDC.
inline HDC createPrinterDC(QPrinter* printer)
{
    class Job : public PrintJob
    {
    public:
        explicit Job(QPrinter* printer)
            : printer_(printer)
        {
        }
        QPagedPaintDevice* device() override { return printer_; }
        int resolution() override { return printer_->resolution(); }
        void setDocName(const QString& name) override { printer_->setDocName(name); }
        void setOutputFileName(const QString& path) override { printer_->setOutputFileName(path); }
        void abort() override { printer_->abort(); }

    private:
        QPrinter* printer_;
    };
    return printer ? createPrinterDC(std::make_unique<Job>(printer)) : nullptr;
}

} // namespace mfc_internal
