// The print dialog over QPrintDialog on the application's printer, or the answers a test
// scripted (PDF printers).
#include "platform/mfc/print/PrintDialog.h"

#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/PrinterDC.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

using namespace mfc_internal;

namespace
{

// What Print Setup chose for the whole application.
struct ApplicationPrinter {
    // While this is false, printers keep Qt's own default name, and scripted ones keep A4.
    bool chosen = false;
    QString name;
    QPageLayout layout;
};
ApplicationPrinter& applicationPrinter()
{
    static ApplicationPrinter p;
    return p;
}

struct PrintScript {
    // Switched on by scriptPrintDialogs; from then on DoModal and GetDefaults take scripted
    // answers and open no real dialog.
    bool active = false;
    std::deque<mfc_testing::PrintDialogAnswer> answers;
    std::vector<mfc_testing::PrintDialogCall> calls;
};
PrintScript& script()
{
    static PrintScript s;
    return s;
}

std::unique_ptr<QPrinter> printerOfApplication()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const ApplicationPrinter& app = applicationPrinter();
    if (app.chosen) {
        printer->setPrinterName(app.name);
        printer->setPageLayout(app.layout);
    }
    return printer;
}

// Names other than Letter and A5, the empty one included, give A4.
QPageSize::PageSizeId paperNamed(const std::string& name)
{
    if (name == "Letter")
        return QPageSize::Letter;
    if (name == "A5")
        return QPageSize::A5;
    return QPageSize::A4;
}

// A scripted dialog's printer: a PDF file on A4 (or the page the application chose).
std::unique_ptr<QPrinter> pdfPrinter(const mfc_testing::PrintDialogAnswer& answer)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(qs(answer.pdfPath.c_str()));
    printer->setResolution(answer.resolution > 0 ? answer.resolution : 300);
    const ApplicationPrinter& app = applicationPrinter();
    if (app.chosen)
        printer->setPageLayout(app.layout);
    else
        printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// The next scripted answer (a cancel when the script ran out), recording the call.
mfc_testing::PrintDialogAnswer nextAnswer(const PRINTDLG& pd, bool shown)
{
    PrintScript& s = script();
    // The call is recorded before an answer is looked for, so calls past the script's end are
    // listed too. The flags are those passed in, before DoModal changes the range bits.
    s.calls.push_back({ shown, (pd.Flags & PD_PRINTSETUP) != 0, pd.Flags, pd.nMinPage, pd.nMaxPage });
    mfc_testing::PrintDialogAnswer answer;
    answer.ok = false;
    if (!s.answers.empty()) {
        answer = s.answers.front();
        s.answers.pop_front();
    }
    return answer;
}

} // namespace

void mfc_testing::scriptPrintDialogs(const std::vector<PrintDialogAnswer>& answers)
{
    script().active = true;
    // A new script replaces the answers left over and the calls recorded, so printDialogCalls
    // reports on the current script alone.
    script().answers.assign(answers.begin(), answers.end());
    script().calls.clear();
}

std::vector<mfc_testing::PrintDialogCall> mfc_testing::printDialogCalls()
{
    return script().calls;
}

void mfc_testing::resetApplicationPrinter()
{
    applicationPrinter() = ApplicationPrinter {};
}

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : m_pd(pd_)
    , pd_ {}
{
    m_pParentWnd = parent;
    // m_pd refers to pd_, so what callers set through m_pd is what the methods here read.
    pd_.lStructSize = sizeof pd_;
    pd_.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    pd_.nMinPage = 1;
    pd_.nMaxPage = 0xFFFF;
    pd_.nFromPage = 1;
    pd_.nToPage = 0xFFFF;
    pd_.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    // This runs before the members are destroyed, so the DC goes while the printer it was made on
    // still exists.
    if (pd_.hDC)
        DeleteDC(pd_.hDC);
    pd_.hDC = nullptr;
}

void CPrintDialog::takeCopies(int copies, bool collate)
{
    // nCopies is a WORD, so the count is held to what fits: 0 becomes 1 and 70000 becomes 65535.
    copies_ = std::clamp(copies, 1, 0xFFFF);
    pd_.Flags &= ~DWORD(PD_COLLATE);
    // A printer makes copies itself only when it gets the job (not a file) and says it can.
    const bool printerCopies = printer_->outputFormat() == QPrinter::NativeFormat
        && printer_->outputFileName().isEmpty() && printer_->supportsMultipleCopies();
    // With 3 copies on a printer that repeats pages itself, copies_ is 3 but nCopies is 1, so the
    // page loop runs once. For a PDF file nCopies is 3 and the page loop repeats the pages.
    if (printerCopies || copies_ == 1) {
        pd_.nCopies = 1;
        return;
    }
    // The printer's own count goes back to 1, or its copies would multiply with those the
    // application prints.
    printer_->setCopyCount(1);
    pd_.nCopies = WORD(copies_);
    if (collate)
        pd_.Flags |= PD_COLLATE;
}

void CPrintDialog::askPaper(const std::vector<std::string>& papers)
{
    // Without both fields flagged and both sizes positive there is no request, and the printer
    // keeps its paper.
    if (!(devMode_.dmFields & DM_PAPERWIDTH) || !(devMode_.dmFields & DM_PAPERLENGTH)
        || devMode_.dmPaperWidth <= 0 || devMode_.dmPaperLength <= 0)
        return;
    // The sizes come in tenths of a millimetre: 2100 by 2970 is 210 by 297 mm. The fuzzy match
    // lets slightly rounded sizes still find their standard paper.
    const QPageSize asked(QSizeF(devMode_.dmPaperWidth / 10.0, devMode_.dmPaperLength / 10.0),
        QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // A printer of a few papers (a test's) keeps its first when it has not the one asked.
    if (!papers.empty()) {
        for (const std::string& name : papers)
            if (QPageSize(paperNamed(name)).isEquivalentTo(asked)) {
                printer_->setPageSize(asked);
                return;
            }
        printer_->setPageSize(QPageSize(paperNamed(papers.front())));
        return;
    }
    printer_->setPageSize(asked);
}

void CPrintDialog::tellPaper()
{
    const QPageSize paper = printer_->pageLayout().pageSize();
    const QSizeF mm = printer_->pageLayout().fullRect(QPageLayout::Millimeter).size();
    devMode_.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    // The full rectangle follows the orientation, so landscape swaps width and length. Rounding
    // keeps 215.9 mm at 2159 where a cast alone could drop to 2158.
    devMode_.dmPaperWidth = short(std::lround(mm.width() * 10));
    devMode_.dmPaperLength = short(std::lround(mm.height() * 10));
    // At most 31 bytes are copied into the zeroed field, so the name always ends in a null.
    const QByteArray name = paper.name().toUtf8().left(CCHFORMNAME - 1);
    memset(devMode_.dmFormName, 0, sizeof devMode_.dmFormName);
    memcpy(devMode_.dmFormName, name.constData(), size_t(name.size()));
}

void CPrintDialog::makeDC()
{
    if (pd_.hDC)
        DeleteDC(pd_.hDC);
    // Print Setup only chooses a printer, so it leaves no DC.
    pd_.hDC = (pd_.Flags & PD_PRINTSETUP) ? nullptr : createPrinterDC(printer_.get());
}

INT_PTR CPrintDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    pd_.hwndOwner = owner ? owner->m_hWnd : nullptr;
    bool ok = false;
    if (script().active) {
        mfc_testing::PrintDialogAnswer answer = nextAnswer(pd_, true);
        ok = answer.ok;
        if (ok) {
            printer_ = pdfPrinter(answer);
            printer_->setPrinterName(qs(answer.printerName.c_str()));
            // Print Setup takes the paper the script's user picked. A print dialog first asks for
            // the job's paper in devMode_, and then printPaper, when given, overrides it as a
            // user's change in the dialog would.
            if (pd_.Flags & PD_PRINTSETUP)
                printer_->setPageSize(QPageSize(paperNamed(answer.paper)));
            else
                askPaper(answer.printerPapers);
            if (!answer.printPaper.empty() && !(pd_.Flags & PD_PRINTSETUP))
                printer_->setPageSize(QPageSize(paperNamed(answer.printPaper)));
            // The range bits of an earlier run are cleared first, so PrintAll is true unless this
            // answer sets a range.
            pd_.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
            // A fromPage of 0 means no range. With fromPage 5 and toPage 0 the range is the single
            // page 5 to 5.
            if (answer.fromPage && !(pd_.Flags & PD_NOPAGENUMS)) {
                pd_.Flags |= PD_PAGENUMS;
                pd_.nFromPage = WORD(answer.fromPage);
                pd_.nToPage = WORD(answer.toPage ? answer.toPage : answer.fromPage);
            }
            takeCopies(answer.copies, answer.collate);
        }
    } else {
        printer_ = printerOfApplication();
        // The job's paper is set before the dialog is built on this printer, so the dialog starts
        // from it.
        if (!(pd_.Flags & PD_PRINTSETUP))
            askPaper({});
        Window* ow = find(pd_.hwndOwner);
        QPrintDialog dlg(printer_.get(), ow && ow->widget ? ow->widget->window() : nullptr);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, !(pd_.Flags & PD_NOPAGENUMS));
        dlg.setOption(QAbstractPrintDialog::PrintSelection, !(pd_.Flags & PD_NOSELECTION));
        dlg.setOption(QAbstractPrintDialog::PrintToFile, !(pd_.Flags & PD_HIDEPRINTTOFILE));
        dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        if (!(pd_.Flags & PD_NOPAGENUMS))
            dlg.setMinMax(pd_.nMinPage, pd_.nMaxPage);
        if (pd_.Flags & PD_PRINTSETUP)
            dlg.setWindowTitle("Print Setup");
        ok = dlg.exec() == QDialog::Accepted;
        if (ok) {
            // Changed only on acceptance; a cancelled dialog leaves the flags and page range as
            // they were.
            pd_.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
            if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
                pd_.Flags |= PD_PAGENUMS;
                pd_.nFromPage = WORD(dlg.fromPage());
                pd_.nToPage = WORD(dlg.toPage());
            } else if (dlg.printRange() == QAbstractPrintDialog::Selection) {
                pd_.Flags |= PD_SELECTION;
            }
            // The Qt dialog puts the user's choices into the printer it was given, so copies and
            // collation are read from there.
            takeCopies(printer_->copyCount(), printer_->collateCopies());
        }
    }
    // A cancel leaves before the application's printer, the paper in devMode_ and the DC are
    // touched.
    if (!ok)
        return IDCANCEL;
    if (pd_.Flags & PD_PRINTSETUP) {
        ApplicationPrinter& app = applicationPrinter();
        // Later dialogs start from this choice: real ones take its name and layout, scripted ones
        // its layout only.
        app.chosen = true;
        app.name = printer_->printerName();
        app.layout = printer_->pageLayout();
    }
    // The paper is read back after the last change to it, so devMode_ holds what the printer
    // really uses.
    tellPaper();
    makeDC();
    return IDOK;
}

BOOL CPrintDialog::GetDefaults()
{
    if (script().active) {
        mfc_testing::PrintDialogAnswer answer = nextAnswer(pd_, false);
        if (!answer.ok)
            return FALSE;
        printer_ = pdfPrinter(answer);
        askPaper(answer.printerPapers);
    } else {
        printer_ = printerOfApplication();
        // Without a usable printer this fails before devMode_ or the DC changes.
        if (!printer_->isValid())
            return FALSE;
        askPaper({});
    }
    tellPaper();
    makeDC();
    // A Print Setup object succeeds without a DC, since makeDC gives it none; otherwise a missing
    // DC is a failure.
    return pd_.hDC != nullptr || (pd_.Flags & PD_PRINTSETUP);
}

HDC CPrintDialog::CreatePrinterDC()
{
    // Null until DoModal or GetDefaults has set up a printer.
    return printer_ ? createPrinterDC(printer_.get()) : nullptr;
}

QPrinter* mfc_print::printerOf(const CPrintDialog& pd)
{
    return pd.printer_.get();
}

CString CPrintDialog::GetDeviceName() const
{
    // Before a printer is set up this gives the application's choice, which is empty until Print
    // Setup was accepted.
    if (printer_)
        return CString(us(printer_->printerName()));
    return CString(us(applicationPrinter().name));
}
