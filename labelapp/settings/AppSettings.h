#pragma once
// The label designer's settings, mirrored in "zelvanesetup.ini" beside the program.
#include "labelapp/settings/IniFile.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

#include <string>

class CAppSettings
{
public:
    // The program's own path gives the settings folder; tests pass another.
    CAppSettings();
    explicit CAppSettings(const std::string& programPath);
    ~CAppSettings();

    void Load();
    // Writes every key in one replacement of the file, readable by its owner only.
    BOOL Save();

    CString GetIniPath() const;
    CString GetAppDir() const;
    CString GetProxyUserName() const { return m_strProxyUserName; }
    CString GetProxyPassword() const { return m_strProxyPassword; }
    CString GetProxyAddress() const { return m_strProxyAddress; }

    CString m_strUser;
    CString m_strProxyUserName;
    CString m_strProxyPassword;
    int m_bUseAuthentication = 0;
    int m_nProxyPort = 80;
    CString m_strProxyAddress;
    int m_bUseProxy = 0;
    std::string m_szAppDir;
    CIniFile m_iniFile;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_nExpandWidth = 0;
    int m_nExpandHeight = 0;
    COLORREF m_crBorderLine = 0;
    int m_nBorderLineStyle = 0;
    int m_bPrintDisc = 1;
    int m_bPrintFrontInside = 1;
    int m_bPrintBack = 1;
    int m_bPrintBorder = 0;
    CString m_strDiscStock;
    CString m_strFrontInsideStock;
    CString m_strBackStock;
    // The CDDB server the track dialog asks ([General] "CDDBServer").
    CString m_strCddbServer = kDefaultCddbServer;

    static constexpr const char* kDefaultCddbServer = "gnudb.gnudb.org";

    // The ranges of the numbers the Settings sheet edits (millimetres for the alignment);
    // values read from the file are brought within them.
    static constexpr int kMinAlignment = -100;
    static constexpr int kMaxAlignment = 100;
    static constexpr int kMinPort = 0;
    static constexpr int kMaxPort = 65535;
};

// The settings folder from the program's path: its folder, less a final "/DEBUG" or else
// "/RELEASE" (exact case), without a trailing separator.
std::string SettingsFolderOf(const std::string& programPath);

extern CAppSettings theSettings;
