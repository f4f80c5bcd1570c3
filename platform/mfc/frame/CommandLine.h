#pragma once
// CCommandLineInfo: what a program's command line asks for, as CWinApp::ParseCommandLine
// reads it argument by argument, and CWinApp::ProcessShellCommand carries out.
//
// Flags start with '-' or, for the known flag words only, with '/' (a Linux path starts with
// '/' too): -p file (print), -pt file printer driver port (print to), -dde, -Embedding,
// -Automation, -Register/-Regserver, -Unregister/-Unregserver, case-insensitive. Other flags
// are ignored. The first other argument is the file name.
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"

class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    // One argument: `flag` when it began with a flag prefix (then without it); `last` for the
    // last argument of the line.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);
    // Whether `arg` is a flag; `rest` gets it without its prefix.
    static bool IsFlag(const char* arg, const char** rest);

    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand
        = FileNew;

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* param);
    void ParseParamNotFlag(const char* param);
    void ParseLast(BOOL last);
};
