// Ids of the document/view tests' resources.
#define IDR_NOTE 128
#define ID_NOTE_VIEWCMD 32800
#define ID_NOTE_DOCCMD 32801
#define ID_NOTE_FRAMECMD 32802
#define ID_NOTE_APPCMD 32803
#define ID_NOTE_SHARED 32804
