/*
 * Keeps the program's settings in memory and exchanges them with one INI file in the settings
 * folder. The constructor derives that folder from the program's path and sets the default stock
 * files, but reads nothing; values arrive only when Load is called. Load and Save must use the
 * same sections and keys, since a key changed on one side is no longer found by the other. The
 * proxy password is the exception to plain values: it is stored as a counted row of numbers that
 * is scrambled on saving and restored on loading.
 */
#include "labelapp/settings/AppSettings.h"

#include "labelapp/settings/PasswordScramble.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Profile.h"

#include <algorithm>
#include <vector>

// Constructed during static initialization, so platform::ProgramPath() and
// platform::ProgramFolder() must already work at that point.
CAppSettings theSettings;

namespace
{

// These names are part of the file format: renaming one makes the entries of existing files
// unreachable.
constexpr const char* kGeneral = "General";
constexpr const char* kMainWindow = "MainWindow";
constexpr const char* kPrint = "Print";
constexpr const char* kProxy = "ProxyAuthentication";
constexpr const char* kDefault = "default";
constexpr const char* kStock = "Label Stock";

// The length is compared first, because the subtraction would wrap around for a text shorter than
// the tail.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Pads the index to three digits, so word 7 is stored under Password007. Load and Save both build
// their keys here.
std::string PasswordKey(size_t index)
{
    CString key;
    key.Format("Password%03d", (int)index);
    return key.str();
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

// Cuts off the program's name and then one build folder: "/opt/z/DEBUG/zelvane" becomes
// "/opt/z/DEBUG" and then "/opt/z". The comparison is case-sensitive, and a path without a slash
// gives an empty folder.
std::string SettingsFolderOf(const std::string& programPath)
{
    const size_t slash = programPath.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : programPath.substr(0, slash);
    // The 6 and the 8 below are the lengths of "/DEBUG" and "/RELEASE", slash included, and must
    // change along with those texts.
    if (EndsWith(folder, "/DEBUG"))
        folder.resize(folder.size() - 6);
    else if (EndsWith(folder, "/RELEASE"))
        folder.resize(folder.size() - 8);
    return folder;
}

CAppSettings::CAppSettings()
    : CAppSettings(platform::ProgramPath())
{
}

CAppSettings::CAppSettings(const std::string& programPath)
    : m_szAppDir(SettingsFolderOf(programPath))
{
    // Stocks, like every shipped file, lie beside the program itself.
    const std::string stocks = platform::ProgramFolder() + "label stock/";
    // These are defaults that Load may replace. They follow the running program's folder even when
    // the constructor was given another path.
    m_strDiscStock = stocks + "disc/plain paper(A4).ini";
    m_strFrontInsideStock = stocks + "front inside/Plain Paper (A4).ini";
    m_strBackStock = stocks + "back/Plain Paper(A4).ini";
    // Relies on m_szAppDir, which the initializer list has already set.
    m_iniFile.m_strPath = GetIniPath();
}

CAppSettings::~CAppSettings() = default;

CString CAppSettings::GetAppDir() const
{
    return CString(m_szAppDir);
}

CString CAppSettings::GetIniPath() const
{
    return GetAppDir() + "/zelvanesetup.ini";
}

// For most entries the member's current value is the fallback, so a key missing from the file
// leaves the setting as it was. The window rectangle and the print alignment instead fall back to
// fixed numbers.
void CAppSettings::Load()
{
    const CIniFile& ini = m_iniFile;
    m_strUser = ini.ReadString(kGeneral, "User", m_strUser);
    m_bUseProxy = ini.ReadInt(kGeneral, "CDBBUseProxy", m_bUseProxy);
    m_bUseAuthentication = ini.ReadInt(kGeneral, "CDBBUseAuthentication", m_bUseAuthentication);
    // A port outside the range is moved to the nearest bound and not replaced by the default.
    m_nProxyPort = std::clamp(ini.ReadInt(kGeneral, "CDBBProxyPort", m_nProxyPort), kMinPort, kMaxPort);
    m_nLeft = ini.ReadInt(kMainWindow, "Left", 30);
    m_nTop = ini.ReadInt(kMainWindow, "Top", 30);
    m_nWidth = ini.ReadInt(kMainWindow, "Width", 750);
    m_nHeight = ini.ReadInt(kMainWindow, "Height", 500);
    auto alignment = [&ini](const char* key) {
        return std::clamp(ini.ReadInt(kPrint, key, 0), kMinAlignment, kMaxAlignment);
    };
    m_nOffsetX = alignment("Offset_X");
    m_nOffsetY = alignment("Offset_Y");
    m_nExpandWidth = alignment("Expand Width");
    m_nExpandHeight = alignment("Expand Height");
    m_crBorderLine = ini.ReadInt(kDefault, "borderlinecolor", m_crBorderLine);
    m_nBorderLineStyle = ini.ReadInt(kDefault, "borderlinestyle", m_nBorderLineStyle);
    m_bPrintDisc = ini.ReadInt(kDefault, "printdisc", m_bPrintDisc);
    m_bPrintFrontInside = ini.ReadInt(kDefault, "printfrontinside", m_bPrintFrontInside);
    m_bPrintBack = ini.ReadInt(kDefault, "printback", m_bPrintBack);
    m_bPrintBorder = ini.ReadInt(kDefault, "printborder", m_bPrintBorder);
    m_strDiscStock = ini.ReadString(kStock, "Disc", m_strDiscStock);
    m_strFrontInsideStock = ini.ReadString(kStock, "FrontInside", m_strFrontInsideStock);
    m_strBackStock = ini.ReadString(kStock, "Back", m_strBackStock);
    m_strProxyUserName = ini.ReadString(kProxy, "UserName", m_strProxyUserName);

    // A damaged count reads no words at all; the decoder then rejects the sequence.
    const int count = ini.ReadInt(kProxy, "PasswordLength", 0);
    std::vector<int32_t> words;
    // A missing count reads as 0, and like 1, a negative number or one above the limit it leaves
    // the list empty. The upper bound also keeps a damaged file from causing a huge loop.
    if (count >= 2 && count <= (int)zelvane::kMaxPasswordWords)
        for (int i = 0; i < count; ++i)
            words.push_back(ini.ReadInt(kProxy, PasswordKey((size_t)i).c_str(), 0));
    m_strProxyPassword = zelvane::UnscramblePassword(words);

    m_strProxyAddress = ini.ReadString(kGeneral, "CDDDProxyAddress", m_strProxyAddress);
    m_strCddbServer = ini.ReadString(kGeneral, "CDDBServer", m_strCddbServer);
    // Catches an address that is still empty after reading, so the server is not left blank by a
    // load.
    if (m_strCddbServer.IsEmpty())
        m_strCddbServer = kDefaultCddbServer;
}

// Collects all entries in one batch and writes them at the end; the result tells the caller
// whether the commit succeeded.
BOOL CAppSettings::Save()
{
    platform::ProfileBatch batch(m_iniFile.m_strPath.str());
    batch.write(kGeneral, "User", m_strUser.str());
    batch.write(kGeneral, "CDDDProxyAddress", m_strProxyAddress.str());
    batch.write(kGeneral, "CDBBUseProxy", Decimal(m_bUseProxy));
    batch.write(kGeneral, "CDBBUseAuthentication", Decimal(m_bUseAuthentication));
    batch.write(kGeneral, "CDBBProxyPort", Decimal(m_nProxyPort));
    batch.write(kGeneral, "CDDBServer", m_strCddbServer.str());
    batch.write(kMainWindow, "Left", Decimal(m_nLeft));
    batch.write(kMainWindow, "Top", Decimal(m_nTop));
    batch.write(kMainWindow, "Width", Decimal(m_nWidth));
    batch.write(kMainWindow, "Height", Decimal(m_nHeight));
    batch.write(kPrint, "Offset_X", Decimal(m_nOffsetX));
    batch.write(kPrint, "Offset_Y", Decimal(m_nOffsetY));
    batch.write(kPrint, "Expand Width", Decimal(m_nExpandWidth));
    batch.write(kPrint, "Expand Height", Decimal(m_nExpandHeight));
    batch.write(kProxy, "UserName", m_strProxyUserName.str());
    const std::vector<int32_t> words = zelvane::ScramblePassword(m_strProxyPassword.str(), GetTickCount());
    batch.write(kProxy, "PasswordLength", Decimal((long long)words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        batch.write(kProxy, PasswordKey(i), Decimal(words[i]));
    // Has to follow the loop above. When a password needs 8 words after one of 12, Password008 to
    // Password011 would otherwise stay in the file.
    batch.removeOthers(kProxy, "Password");
    // The colour goes through int because Load reads it back with ReadInt: a value of 0xFFFFFFFF
    // is stored as -1 and returns as the same bits.
    batch.write(kDefault, "borderlinecolor", Decimal((int)m_crBorderLine));
    batch.write(kDefault, "borderlinestyle", Decimal(m_nBorderLineStyle));
    batch.write(kDefault, "printdisc", Decimal(m_bPrintDisc));
    batch.write(kDefault, "printfrontinside", Decimal(m_bPrintFrontInside));
    batch.write(kDefault, "printback", Decimal(m_bPrintBack));
    batch.write(kDefault, "printborder", Decimal(m_bPrintBorder));
    batch.write(kStock, "Disc", m_strDiscStock.str());
    batch.write(kStock, "FrontInside", m_strFrontInsideStock.str());
    batch.write(kStock, "Back", m_strBackStock.str());
    return batch.commit(true) ? TRUE : FALSE;
}
