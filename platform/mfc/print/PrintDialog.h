#pragma once
// The print dialog (CPrintDialog) over Qt's, and the printer the application chose in Print
// Setup; scripted in tests (mfc_testing::scriptPrintDialogs) with PDF printers.
#include "platform/mfc/dialogs/Dialog.h"

#include <memory>
#include <string>
#include <vector>

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

// The printer's settings a job asks for and gets back (the part of Windows' DEVMODE this
// layer knows): the paper in tenths of a millimetre and its name.
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define CCHFORMNAME 32
struct DEVMODE {
    WORD dmSize;
    DWORD dmFields;
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;
    char dmFormName[CCHFORMNAME];
};
typedef DEVMODE* LPDEVMODE;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC; // the printer's device context after DoModal (the dialog deletes it)
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
};
typedef PRINTDLG* LPPRINTDLG;

class QPrinter;
class CPrintDialog;

namespace mfc_print
{
// The printer a dialog chose (null before DoModal or GetDefaults).
QPrinter* printerOf(const CPrintDialog& pd);
} // namespace mfc_print

class CPrintDialog : public CDialog
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL printSetupOnly,
        DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
        CWnd* parent = nullptr);
    ~CPrintDialog() override;

    // Shows the dialog on the application's printer. Print Setup (printSetupOnly) makes the
    // printer chosen the application's; a print dialog makes the printer's DC (m_pd.hDC).
    // Copies that the printer cannot make itself (a PDF file, a printer without copies) are
    // left to the application: m_pd.nCopies and PD_COLLATE.
    INT_PTR DoModal() override;
    // The application's printer without a dialog (its DC in m_pd.hDC).
    BOOL GetDefaults();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A new DC on the chosen printer that the caller deletes.
    HDC CreatePrinterDC();
    // The copies the user chose; of them the application prints m_pd.nCopies (1 when the
    // printer makes the copies itself), collated when PrintCollate().
    int GetCopies() const { return copies_; }
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    CString GetDeviceName() const;
    // The paper the job asks for: set DM_PAPERWIDTH | DM_PAPERLENGTH and the sizes before
    // DoModal or GetDefaults, which ask the printer for it and then hold the paper the
    // printer prints on (its sizes and name), whether it is the one asked for or not.
    LPDEVMODE GetDevMode() { return &devMode_; }

    PRINTDLG& m_pd;

private:
    PRINTDLG pd_;
    DEVMODE devMode_ {};
    int copies_ = 1;
    std::unique_ptr<QPrinter> printer_;
    void makeDC();
    // The paper asked for, asked of the printer; the printer's paper, told back.
    void askPaper(const std::vector<std::string>& papers);
    void tellPaper();
    // The copies chosen: left to the printer when it makes them, else to the application.
    void takeCopies(int copies, bool collate);
    friend QPrinter* mfc_print::printerOf(const CPrintDialog& pd);
};
