#pragma once
// Printing faces on label stocks: the disc page on the disc stock, the front and inside pages
// on the front/inside stock, the back page on the back stock; every label chosen for
// printing gets its page, clipped to the label; one printer page per sheet. The view's print
// flow calls these: PrintJobPages when the Print dialog has been confirmed, PrintLabelSheet
// for each printer page, and renders its current page again when the job ends.
#include "labeldoc/document/LabelDocument.h"

// The printer alignment settings, in millimetres; printing takes each within
// -kMaxAlignment..kMaxAlignment (the Settings sheet's range).
constexpr int kMaxAlignment = 100;
struct PrintAlignment {
    int offsetX = 0; // moves the print left
    int offsetY = 0; // moves the print down
    int expandWidth = 0; // widens fill and clip to the right
    int expandHeight = 0; // lengthens them downward
    COLORREF borderColour = RGB(0, 0, 0);
    int borderStyle = 0; // 0 solid, 1 dashed
};

// Starts a job: clears the stocks' printed flags and returns the number of sheets (the
// front/inside and back faces share one when their stocks have the same name). With no face
// to print it says so and returns 0: no job is to start.
UINT PrintJobPages(CLabelDocument& doc);

// The stock whose face comes first on sheet `page` of the job (1 based), null when none.
const CLabelStock* SheetStock(CLabelDocument& doc, UINT page);

// Before a job of `sheets` sheets prints on paper of width x length (tenths of a millimetre)
// named `paperName`: when a sheet's stock is made for other paper (more than 1 mm off),
// says so and asks whether to print anyway. TRUE: print.
BOOL ConfirmPrinterPaper(CLabelDocument& doc, UINT sheets, int width, int length, const char* paperName);

// Prints the faces that belong on sheet `page` (1 based) of the job: the disc face, else the
// front/inside face, else the back face on the first; a face printed once is done for the
// job. A sheet printed again (a copy) gets the same faces. Disc labels leave their centre
// hole empty. A printer that cannot stretch DIBs or hold large bitmaps is reported, nothing
// printed.
void PrintLabelSheet(CDC* printer, UINT page, CLabelDocument& doc, const PrintAlignment& alignment);

// The three faces; each returns 1 when the sheet is complete, 0 when the next face still
// belongs on it (also for a face switched off or printed before).
int PrintDiscFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment);
int PrintFrontInsideFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment);
int PrintBackFace(CDC* printer, CLabelDocument& doc, const PrintAlignment& alignment);

// What keeps the window answering while a sheet prints: called between the objects of each
// printed page (at most every 20 ms), with the drawing state (zoom, reference, clip) put back
// as the window has it. Null (the default): nothing is called.
void SetPrintKeepAlive(void (*keepAlive)());

// Draws the page on the label: the fill (expanded), the background picture and the objects
// at the label's place. `scratch` is a back buffer of the page's size at zoom 1 on which the
// page is drawn as well, so that pictures blend over what lies below them.
void RenderPageForPrint(CDC* printer, CDC* scratch, int originX, int originY, int expandX, int expandY,
    const CStockLabel& label, CCoverPage& page);
