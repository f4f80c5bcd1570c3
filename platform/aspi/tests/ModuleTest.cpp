/*
 * Checks how Windows-style library names lead to shared objects, how the ASPI library behaves once
 * loaded that way, and how version resources are read from such files. The module folder and the
 * CDSUITE_ASPI variable belong to the whole process, so the tests that set them put them back for
 * those that follow. The loading tests go through LoadLibrary and GetProcAddress as a host program
 * would, then call the functions they found.
 */
#include "platform/win/Module.h"
#include "platform/aspi/wnaspi32.h"
#include "platform/win/Sync.h"
#include "platform/win/Version.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

const std::string kModules = ASPI_LIBRARY_DIR;

// Follows the Windows steps to a version string: block size, block, translation, then the text for
// that translation. Each failing step returns its own bracketed word, so a failed comparison shows
// how far it got.
std::string fileVersion(const std::string& path)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0)
        return "<none>";
    std::vector<char> block(size);
    if (!GetFileVersionInfo(path.c_str(), handle, size, block.data()))
        return "<unreadable>";
    LPVOID translation = nullptr;
    UINT length = 0;
    // A translation entry is two 16-bit words, language and code page, so fewer than 4 bytes
    // cannot be used.
    if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || length < 4)
        return "<no translation>";
    const WORD* pair = static_cast<const WORD*>(translation);
    char query[64];
    // The words become eight hex digits of the key: 0x0409 and 0x04b0 give 040904b0.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    LPVOID text = nullptr;
    if (!VerQueryValue(block.data(), query, &text, &length))
        return "<no FileVersion>";
    // The text lies inside the block, so it is copied into the returned string before the block
    // goes away.
    return static_cast<const char*>(text);
}

} // namespace

TEST(Module, NamesResolveToLibrariesInTheModuleFolder)
{
    platform::setModuleDirectory("/opt/suite");
    EXPECT_EQ(platform::resolveModulePath("WNASPI32"), "/opt/suite/libwnaspi32.so");
    EXPECT_EQ(platform::resolveModulePath("wnaspi32.dll"), "/opt/suite/libwnaspi32.so");
    // A name with a folder keeps it, with slashes turned round, and only the last part is
    // rewritten.
    EXPECT_EQ(platform::resolveModulePath("C:\\Windows\\System32\\WNASPI32.DLL"),
        "C:/Windows/System32/libwnaspi32.so");
    EXPECT_EQ(platform::resolveModulePath("/x/y/libthing.so"), "/x/y/libthing.so");
    char folder[MAX_PATH];
    // On success the result is the length without the closing zero, 10 for this path. If the
    // buffer is too small it is the size needed with the zero, hence 11 below.
    EXPECT_EQ(GetSystemDirectory(folder, sizeof folder), 10u);
    EXPECT_STREQ(folder, "/opt/suite");
    EXPECT_EQ(GetSystemDirectory(folder, 4), 11u);
    platform::setModuleDirectory("");
}

TEST(Module, LoadsTheAspiLibraryByItsFullPathOnly)
{
    // A bare name is never searched for: the C library's maths part is not in the folder.
    platform::setModuleDirectory(kModules);
    EXPECT_EQ(LoadLibrary("libm.so.6"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    // The folder does not exist, so no image can be created there and the library comes up without
    // a drive.
    setenv("CDSUITE_ASPI", "sim:/nonexistent/folder/x.simcd", 1);
    HMODULE module = LoadLibrary(ASPI_LIBRARY_NAME);
    platform::setModuleDirectory("");
    ASSERT_NE(module, nullptr);
    for (const char* name : { "GetASPI32SupportInfo", "SendASPI32Command", "GetASPI32Buffer",
             "FreeASPI32Buffer", "TranslateASPI32Address" })
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Names outside the public interface must not be found.
    EXPECT_EQ(GetProcAddress(module, "aspiInternal"), nullptr);
    auto supportInfo
        = reinterpret_cast<GetASPI32SupportInfoFn>(GetProcAddress(module, "GetASPI32SupportInfo"));
    EXPECT_EQ(supportInfo(), DWORD(SS_NO_ADAPTERS << 8)); // the simulated drive could not be made
    EXPECT_TRUE(FreeLibrary(module));
    unsetenv("CDSUITE_ASPI");
}

TEST(Module, TheLibraryOffersSimulatedDrivesFromTheEnvironment)
{
    testing_support::TempDir dir;
    // Options belong to the sim: entry before them, so the media type and vendor apply to a.simcd
    // and the second drive keeps its defaults.
    std::string setting
        = "sim:" + dir.file("a.simcd") + ",media=cdrw,vendor=TESTCO,sim:" + dir.file("b.simcd");
    setenv("CDSUITE_ASPI", setting.c_str(), 1);
    HMODULE module = LoadLibrary((kModules + "/libwnaspi32.so").c_str());
    ASSERT_NE(module, nullptr);
    auto supportInfo
        = reinterpret_cast<GetASPI32SupportInfoFn>(GetProcAddress(module, "GetASPI32SupportInfo"));
    auto send = reinterpret_cast<SendASPI32CommandFn>(GetProcAddress(module, "SendASPI32Command"));
    // Both drives sit on one adapter, so the count is 1 and they are told apart by target number.
    EXPECT_EQ(supportInfo(), DWORD(SS_COMP << 8 | 1)); // the setting is read on first use
    unsetenv("CDSUITE_ASPI");

    // INQUIRY of the second drive, completed through the host's event.
    BYTE data[36] = {};
    SRB_ExecSCSICmd s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_EXEC_SCSI_CMD;
    s.SRB_Target = 1;
    s.SRB_Flags = SRB_EVENT_NOTIFY | SRB_DIR_IN;
    s.SRB_BufLen = 36;
    s.SRB_BufPointer = data;
    s.SRB_SenseLen = SENSE_LEN;
    s.SRB_CDBLen = 6;
    s.CDBByte[0] = 0x12;
    s.CDBByte[4] = 36;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    s.SRB_PostProc = event;
    DWORD status = send(reinterpret_cast<LPSRB>(&s));
    // The command may finish within the call or later. Either way the event must end up signalled,
    // and as a manual-reset event it still is after the first wait.
    if (status == SS_PENDING)
        WaitForSingleObject(event, 10000);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(s.SRB_Status, SS_COMP);
    // INQUIRY data carries the vendor name from byte 8 on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 8), 7), "CDSUITE");

    // The first drive took its options; both images were made.
    s.SRB_Target = 0;
    ResetEvent(event);
    send(reinterpret_cast<LPSRB>(&s));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 8), 6), "TESTCO");
    CloseHandle(event);
    EXPECT_TRUE(std::filesystem::exists(dir.file("b.simcd")));
    FreeLibrary(module);
}

TEST(Module, BuiltinModulesAnswerInPlaceOfFiles)
{
    // Its address stands in for an entry point. Being static, it can be used in the lambda without
    // a capture, which would stop the lambda from converting to a plain function pointer.
    static int marker;
    platform::registerBuiltinModule(
        "/virtual/libthing.so",
        [](void*, const char* name) -> void* { return std::string(name) == "Entry" ? &marker : nullptr; },
        nullptr);
    // The name resolves to /virtual/libthing.so, the name registered above. No such file exists,
    // as the failed load after unregistering shows.
    HMODULE m = LoadLibrary("/virtual/thing.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetProcAddress(m, "Entry"), &marker);
    EXPECT_EQ(GetProcAddress(m, "Other"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    FreeLibrary(m);
    platform::unregisterBuiltinModule("/virtual/libthing.so");
    EXPECT_EQ(LoadLibrary("/virtual/thing.dll"), nullptr);
}

TEST(Version, FileVersionOfTheAspiLibraries)
{
    EXPECT_EQ(fileVersion(kModules + "/libwnaspi32.so"), "4.60");
    // The start-up check names the library the Windows way.
    EXPECT_EQ(fileVersion(kModules + "/wnaspi32.dll"), "4.60");
    EXPECT_EQ(fileVersion(kModules + "/aspi-4.57/libwnaspi32.so"), "4.57");
}

TEST(Version, FilesWithoutAResourceHaveNone)
{
    testing_support::TempDir dir;
    EXPECT_EQ(fileVersion(dir.write("text.so", "not an ELF file")), "<none>");
    EXPECT_EQ(fileVersion(dir.file("missing.so")), "<none>");
    EXPECT_EQ(fileVersion("/proc/self/exe"), "<none>");
    // The first 200 bytes still begin like an ELF file but lack the rest, so the reader must cope
    // with contents that end early.
    std::string elf = testing_support::TempDir::read(kModules + "/libwnaspi32.so");
    EXPECT_EQ(fileVersion(dir.write("cut.so", elf.substr(0, 200))), "<none>");
}
