// The VCD project model: media-path counting, chapter time texts, ISO names and defaults.
#include "videocd/project/VcdProject.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"
#include "videocd/project/LocalTime.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

using testing_support::TempDir;

// A configuration folder (the registry) of its own.
class ProjectTest : public ::testing::Test
{
protected:
    // Points the configuration at config_ before the test body makes any model or opens a registry
    // key.
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Whether the variable was set is kept apart from its text, because unset and empty have
        // to be restored differently. The text is copied, as the pointer from getenv may not
        // survive the setenv below.
        had_ = old != nullptr;
        old_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (had_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // A fixed clock set by one test would otherwise still be in force for the next.
        SetLocalTimeSource(nullptr);
    }
    // GoogleTest makes a new fixture object for each test, so a registry value written by one test
    // is not seen by another.
    TempDir config_;
    bool had_ = false;
    std::string old_;
};

TEST_F(ProjectTest, ModelTreeAndDefaults)
{
    // tm counts years from 1900 and months from 0, so 104 and 2 mean March 2004. The clock is set
    // before the model is built because the model's date text, "040303_1405" below, comes from it.
    SetLocalTimeSource([] {
        std::tm t {};
        t.tm_year = 104;
        t.tm_mon = 2;
        t.tm_mday = 3;
        t.tm_hour = 14;
        t.tm_min = 5;
        return t;
    });
    int type = 2;
    CVcdList model(&type);
    ASSERT_EQ(model.GetCount(), 3);
    auto* media = DYNAMIC_DOWNCAST(CMediaList, model.FindChild(RUNTIME_CLASS(CMediaList)));
    ASSERT_NE(media, nullptr);
    // The media list points at the model's own flag and holds no copy, so a change in the model is
    // seen by the list at once.
    EXPECT_EQ(media->longNames, &model.longNames);
    auto* root = DYNAMIC_DOWNCAST(CIsoList, model.FindChild(RUNTIME_CLASS(CIsoList)));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(model.FindChild(RUNTIME_CLASS(CPbcList)), nullptr);
    // FindChild gives null when no child is of the class asked for.
    EXPECT_EQ(model.FindChild(RUNTIME_CLASS(CEntry)), nullptr);
    // Derived classes count: every child is a CObList.
    EXPECT_EQ(model.FindChild(RUNTIME_CLASS(CObList)), media);

    // Three lists and then one item. GetNext moves pos along, so the casts below are right only
    // while this order holds.
    ASSERT_EQ(root->GetCount(), 4);
    POSITION pos = root->GetHeadPosition();
    auto* pvd = static_cast<CIsoList*>(root->GetNext(pos));
    auto* info = static_cast<CIsoList*>(root->GetNext(pos));
    auto* options = static_cast<CIsoList*>(root->GetNext(pos));
    EXPECT_TRUE(root->GetNext(pos)->IsKindOf(RUNTIME_CLASS(CIsoItem)));
    EXPECT_EQ(pvd->kind, 0x10u);
    EXPECT_EQ(pvd->GetCount(), 5);
    EXPECT_EQ(info->GetCount(), 5);
    EXPECT_EQ(options->GetCount(), 12);
    // The five texts are read in their stored order; each GetNext steps to the next, so a line
    // added or moved here shifts the ones after it.
    pos = pvd->GetHeadPosition();
    EXPECT_EQ(std::string(static_cast<CIsoData*>(pvd->GetNext(pos))->text), "040303_1405");
    EXPECT_EQ(std::string(static_cast<CIsoData*>(pvd->GetNext(pos))->text), "CD-RTOS CD-BRIDGE");
    EXPECT_EQ(std::string(static_cast<CIsoData*>(pvd->GetNext(pos))->text), "");
    EXPECT_EQ(std::string(static_cast<CIsoData*>(pvd->GetNext(pos))->text), "<reserved>");
    EXPECT_EQ(std::string(static_cast<CIsoData*>(pvd->GetNext(pos))->text), ""); // no registered owner
    struct Number {
        DWORD kind;
        int number;
    };
    // The whole kind decides the default, not just its low bits: 0x10000400 starts at 30, while
    // 0x400 is set for video type 3 below and gives 0.
    for (Number n : { Number { 0x40, 1 }, Number { 0x80, 1 }, Number { 0x100, 0 }, Number { 0x10000100, 0 },
             Number { 0x200, 150 }, Number { 0x10000400, 30 }, Number { 0x10000800, 45 },
             Number { 0x4000, 0 } }) {
        CIsoData d(n.kind, nullptr);
        EXPECT_EQ(d.number, n.number) << std::hex << n.kind;
    }
    // Here the default is asked for by a call of its own, since it depends on the video type
    // passed in.
    CIsoData svcdOffset(0x400, nullptr);
    svcdOffset.SetDefault(3);
    EXPECT_EQ(svcdOffset.number, 0);
}

TEST_F(ProjectTest, CountPathIgnoresCaseAndOtherElements)
{
    int type = 3;
    CVcdList model(&type);
    auto* media = DYNAMIC_DOWNCAST(CMediaList, model.FindChild(RUNTIME_CLASS(CMediaList)));
    EXPECT_EQ(media->CountPath("/movies/a.mpg"), 0);
    // CMediaItem is a list itself, and CObList::AddTail also has an overload that appends another
    // list's elements. The cast picks the one that adds the item as a single element; without it
    // the empty item would add nothing.
    media->AddTail(static_cast<CObject*>(new CMediaItem("/Movies/A.MPG", "A.MPG")));
    media->AddTail(static_cast<CObject*>(new CMediaItem("/movies/a.mpg", "a.mpg")));
    media->AddTail(static_cast<CObject*>(new CMediaItem("/movies/b.mpg", "b.mpg")));
    // An entry is no list, so it needs no cast. CountPath has to step over it without reading it
    // as a media item.
    media->AddTail(new CEntry(nullptr, 1.0)); // not a media item
    // Both spellings of the path count, whichever of them is asked for. An empty or null path
    // matches nothing and gives 0.
    EXPECT_EQ(media->CountPath("/movies/a.mpg"), 2);
    EXPECT_EQ(media->CountPath("/MOVIES/A.mpg"), 2);
    EXPECT_EQ(media->CountPath("/movies/b.mpg"), 1);
    EXPECT_EQ(media->CountPath(""), 0);
    EXPECT_EQ(media->CountPath(nullptr), 0);
}

TEST_F(ProjectTest, ChapterTimesAndDisplayNames)
{
    CMediaItem item("/m/holiday.mpg", "holiday.mpg", 0);
    struct Time {
        double start;
        const char* withHours;
        const char* noHours;
    };
    // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds; without hours the minutes run on to
    // 62. Below an hour both forms agree. Minutes get a leading zero only after hours, and the
    // fraction is rounded to four places, so 59.12346 ends in 1235.
    for (Time t : { Time { 3725.5, "1:02:05,5000", "62:05,5000" }, Time { 0, "0:00,0000", "0:00,0000" },
             Time { 42, "0:42,0000", "0:42,0000" }, Time { 59.12346, "0:59,1235", "0:59,1235" } }) {
        CEntry e(&item, t.start);
        EXPECT_EQ(std::string(e.GetTimeText(FALSE)), t.withHours) << t.start;
        EXPECT_EQ(std::string(e.GetTimeText(TRUE)), t.noHours) << t.start;
    }
    auto* first = new CEntry(&item, 0);
    auto* third = new CEntry(&item, 42);
    item.AddTail(first);
    // FALSE drops the extension and TRUE keeps it. The item's first entry goes by the plain name,
    // without a chapter number.
    EXPECT_EQ(std::string(item.GetDisplayName(first, FALSE)), "holiday");
    item.AddTail(new CEntry(&item, 10));
    item.AddTail(third);
    EXPECT_EQ(std::string(item.GetDisplayName(first, TRUE)), "holiday.mpg");
    // The number is the entry's place counted from 0, not its time: this one starts at 42 seconds
    // but stands third, so it is 02.
    EXPECT_EQ(std::string(item.GetDisplayName(third, FALSE)), "holiday [chapt-02]");
    item.duplicate = 3;
    // The duplicate number comes before the chapter. With a null entry only the name and that
    // number remain.
    EXPECT_EQ(std::string(item.GetDisplayName(third, FALSE)), "holiday (3) [chapt-02]");
    EXPECT_EQ(std::string(item.GetDisplayName(nullptr, FALSE)), "holiday (3)");
}

TEST_F(ProjectTest, IsoNames)
{
    int shortNames = 0, longNames = 1;
    struct Case {
        int* flag;
        const char* path;
        const char* name;
        const char* ext;
    };
    // Short names are upper case, cut to 8 and 3 characters; long ones keep their case. Blanks and
    // hyphens become underscores. A long name shares 31 characters with its dot and extension: 27
    // + 1 + 3 for the .mpg file, but all 31 for the name without one. Both kinds of slash end a
    // folder.
    const Case cases[] = {
        { &shortNames, "C:\\clips\\my clip.mpeg", "MY_CLIP", "MPE" },
        { &shortNames, "/clips/averylongname.mpg", "AVERYLON", "MPG" },
        { &shortNames, "/clips/noext", "NOEXT", "" },
        { &shortNames, "/clips/dot.", "DOT", "" },
        { &longNames, "/clips/my clip.mpeg", "my_clip", "mpe" },
        { &longNames, "/clips/a-very-long-name-of-thirty-two-chars.mpg", "a_very_long_name_of_thirty_",
            "mpg" },
        { &longNames, "/clips/a-very-long-name-of-thirty-two-chars", "a_very_long_name_of_thirty_two_", "" },
    };
    for (const Case& c : cases) {
        // The item is made without a path, so the name checked below comes from MakeIsoName alone.
        CIsoItem item(0x2, c.flag, nullptr);
        item.MakeIsoName(c.path);
        EXPECT_STREQ(item.isoName, c.name) << c.path;
        EXPECT_STREQ(item.isoExtension, c.ext) << c.path;
    }
    // Reserved folders take their name when the path gives none.
    CIsoItem folder(0x40, &shortNames, nullptr);
    // The name is there straight from the constructor; MakeIsoName is not called for this folder.
    EXPECT_STREQ(folder.isoName, "MPEGAV");
    EXPECT_EQ(std::string(folder.reservedName), "MPEGAV");
}

TEST_F(ProjectTest, LongNamesFromTheRegistryWithoutAFlag)
{
    // With a null flag UseLongNames turns to the registry, and a missing key means short names.
    CIsoItem item(0x2, nullptr, nullptr);
    EXPECT_FALSE(item.UseLongNames()); // no key
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vyq-Soft\\Selvarin\\VCDimager", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    DWORD zero = 0, one = 1;
    // The value works the other way round: 1 turns long names off and 0 turns them on. The answer
    // changes on the same item, so it is read again at each call and not kept from the
    // constructor.
    RegSetValueEx(key, "use_VCDimager", 0, REG_DWORD, (const BYTE*)&one, 4);
    EXPECT_FALSE(item.UseLongNames());
    RegSetValueEx(key, "use_VCDimager", 0, REG_DWORD, (const BYTE*)&zero, 4);
    EXPECT_TRUE(item.UseLongNames());
    RegCloseKey(key);
    // The value 0 stays in the registry after the key is closed, so the name keeps its lower case;
    // a short name would be "MY_CLIP".
    item.MakeIsoName("/clips/my clip.mpeg");
    EXPECT_STREQ(item.isoName, "my_clip");
}

TEST_F(ProjectTest, FileEntriesAskTheNotificationWindow)
{
    TempDir dir;
    // One byte is enough, since the entry is checked for its path and not for being a real movie.
    std::string movie = dir.write("movie.mpg", "x");
    int longNames = 0;
    // dir.file only makes up the path and nothing is written there. A file that does not exist
    // leaves shortPath empty, while the one that exists has its path kept.
    CIsoItem missing(0x2, &longNames, dir.file("gone.mpg").c_str());
    EXPECT_EQ(missing.mediaId, -1);
    EXPECT_EQ(std::string(missing.shortPath), "");
    CIsoItem present(0x2, &longNames, movie.c_str());
    EXPECT_EQ(std::string(present.shortPath), movie);
    EXPECT_EQ(present.mediaId, -1); // no window to ask
}

} // namespace
