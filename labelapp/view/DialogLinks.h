#pragma once
// The dialogs the view opens that live in the shell: the CD Tracks Information dialog, the
// Select Label Stock dialog and the modeless Image Browser.
class CZelvaneDoc;
class CZelvaneView;
class CWnd;

// Runs the tracks dialog on the document; TRUE when OK changed its tracks or album strings.
int RunTracksDialog(CZelvaneDoc* doc, CWnd* parent);
// Runs the label-stock dialog on the document's three stock records; TRUE on OK.
int RunLabelStockDialog(CZelvaneDoc* doc, CWnd* parent);
// Shows the image browser, made on first use for the view (null when it cannot be made); the
// view deletes what it returns when it goes.
CWnd* ShowImageBrowser(CWnd* existing, CZelvaneView* view);
