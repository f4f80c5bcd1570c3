// The dates of a data disc's files: each file's modification time as the local file had it when
// added, in the Rock Ridge entries and the ISO 9660 records, read back by xorriso and isoinfo.
#include "writer/iso/IsoFile.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace writer;
using namespace writer_test;
namespace fs = std::filesystem;

namespace
{

// Sets the access and modification times to the same whole second. A failed ASSERT in a helper
// returns from the helper only, so the test itself goes on.
void setModified(const std::string& path, time_t when)
{
    const timespec times[2] = { { when, 0 }, { when, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A file that cannot be read gives -1, which matches none of the expected times.
time_t modifiedOf(const fs::path& path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

} // namespace

TEST(IsoDates, FilesKeepTheirModificationTimesOnTheDisc)
{
    testing_support::TempDir dir;
    LayoutModel model;
    // The second time is one second before 1 March 2024 in UTC, so a shift of even an hour forward
    // would change the listed day.
    const struct {
        const char* discPath;
        const char* extracted;
        const char* isoName;
        time_t modified;
        const char* listed; // isoinfo -l, in UTC
    } files[] = {
        { "\\old.txt", "old.txt", "OLD.TXT;1", 899555696, "Jul  4 1998" }, // 1998-07-04 12:34:56
        { "\\Docs\\leap.txt", "Docs/leap.txt", "LEAP.TXT;1", 1709251199, "Feb 29 2024" }, // 23:59:59
    };
    for (const auto& f : files) {
        // The local name uses the first letter of `extracted` ("src-o.txt", "src-D.txt"), so a new
        // row needs a letter of its own or it overwrites another row's file.
        const std::string local = dir.write(std::string("src-") + f.extracted[0] + ".txt", f.extracted);
        setModified(local, f.modified);
        ASSERT_TRUE(model.addFile(f.discPath, local));
    }
    const std::string iso = dir.file("dates.iso");
    IsoFailure failure;
    ASSERT_TRUE(writeIsoFile(model.root(), {}, iso, &failure)) << failure.message;

    const fs::path out = dir.path() / "extracted";
    bool ok = false;
    const std::string log
        = capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out.string() }, &ok);
    ASSERT_TRUE(ok) << log;
    // isoinfo shows local time; the fixed zone makes the listed dates the same on every machine.
    const std::string listing = capture({ "env", "TZ=UTC", "isoinfo", "-l", "-i", iso }, &ok);
    ASSERT_TRUE(ok) << listing;
    for (const auto& f : files) {
        EXPECT_EQ(modifiedOf(out / f.extracted), f.modified) << f.extracted;
        const size_t line = listing.find(f.isoName);
        ASSERT_NE(line, std::string::npos) << listing;
        // The date stands before the name, so only the part of the line up to the name is
        // searched. On the first line rfind gives npos, and adding 1 wraps to 0.
        const size_t start = listing.rfind('\n', line) + 1;
        EXPECT_NE(listing.substr(start, line - start).find(f.listed), std::string::npos)
            << listing.substr(start, line - start + 12);
    }
}
