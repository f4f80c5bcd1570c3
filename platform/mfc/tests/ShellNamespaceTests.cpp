// The shell namespace over the file system: item lists over paths, the desktop's locations,
// folders with their items, names and attributes, and the folder chooser's lists.
#include "platform/mfc/ShellApi.h"
#include "platform/mfc/afxdlgs.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using testing_support::TempDir;
namespace fs = std::filesystem;

// Releases a shell object at the end of a scope.
template <class T> struct Ref {
    // Stays null until a call fills it, so a failed call leaves nothing to release. The pointer is
    // held without a reference of its own, so a copy of a Ref would release the object twice.
    T* p = nullptr;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    // For calls such as BindToObject, which hand out their interface through a void**.
    void** out() { return reinterpret_cast<void**>(&p); }
};

struct List {
    LPITEMIDLIST p = nullptr;
    // Also runs when no list was made and p is still null.
    ~List() { ILFree(p); }
};

// Turns a failure into a text that matches no expected name, so it shows up in the comparison
// instead of ending the test.
std::string displayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags)
{
    STRRET sr;
    if (FAILED(folder->GetDisplayNameOf(item, flags, &sr)))
        return "<failed>";
    char buf[MAX_PATH];
    // A STRRET can carry the name in several forms, some of them relative to the item; this call
    // needs the item to make plain characters of each.
    StrRetToBuf(&sr, item, buf, sizeof buf);
    return buf;
}

std::vector<std::string> names(IShellFolder* folder, DWORD flags)
{
    std::vector<std::string> out;
    Ref<IEnumIDList> items;
    // A failed enumeration gives the same empty result as a folder without matching items.
    if (FAILED(folder->EnumObjects(nullptr, flags, &items.p)))
        return out;
    LPITEMIDLIST item;
    ULONG fetched;
    // Asks for one item at a time. The end is S_FALSE, which counts as success, so the loop must
    // compare with S_OK. Each item belongs to the caller and is freed once its name is taken.
    while (items->Next(1, &item, &fetched) == S_OK) {
        out.push_back(displayName(folder, item, SHGDN_NORMAL));
        ILFree(item);
    }
    return out;
}

ULONG attributesOf(IShellFolder* folder, const char* name)
{
    List item;
    if (FAILED(
            folder->ParseDisplayName(nullptr, nullptr, const_cast<LPSTR>(name), nullptr, &item.p, nullptr)))
        return 0;
    // The mask works both ways: it goes in as the attributes asked about and comes back with those
    // the item has. A name that cannot be parsed gives 0, which no case expects, since each
    // includes SFGAO_FILESYSTEM.
    ULONG a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_HIDDEN | SFGAO_LINK;
    LPCITEMIDLIST one = item.p;
    folder->GetAttributesOf(1, &one, &a);
    return a;
}

class ShellNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names test the sorting: by bytes "Beta" (66) would come before "alpha" (97), so
        // alpha first proves that case is ignored. alpha stays empty to have no subfolder, and the
        // link "up" leads from inner back to Beta.
        fs::create_directories(dir.path() / "Beta" / "inner");
        fs::create_directories(dir.path() / "alpha");
        dir.write("notes.txt", "x");
        dir.write(".secret", "x");
        fs::create_directory_symlink("..", dir.path() / "Beta" / "inner" / "up");
        root = dir.path().string();
    }
    TempDir dir;
    std::string root;
};

TEST_F(ShellNamespaceTest, ItemListsRoundTripPathsAndRefuseWhatDoesNotFit)
{
    List list;
    // The slash at the end must add no item and must be gone from the path that comes back.
    list.p = ILCreateFromPath((root + "/Beta/inner/").c_str());
    ASSERT_NE(list.p, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(list.p, path));
    EXPECT_EQ(std::string(path), root + "/Beta/inner");
    // Byte-count items: a location, then one item per name, then the zero terminator.
    auto count = [](LPCITEMIDLIST l) {
        int n = 0;
        // ILGetNext gives null at the terminator, which ends the loop; a null list counts as zero
        // items.
        for (LPCITEMIDLIST i = l; i; i = ILGetNext(i))
            ++n;
        return n;
    };
    List rootList;
    rootList.p = ILCreateFromPath(root.c_str());
    EXPECT_EQ(count(list.p), count(rootList.p) + 2);
    // Each item takes three bytes besides its name: 3 + 4 for Beta and 3 + 5 for inner, 15 more
    // than the root's list.
    EXPECT_EQ(ILGetSize(list.p), ILGetSize(rootList.p) + 2 * 3 + 4 + 5);
    List copy;
    copy.p = ILClone(list.p);
    EXPECT_EQ(ILGetSize(copy.p), ILGetSize(list.p));
    EXPECT_EQ(ILCreateFromPath((root + "/missing").c_str()), nullptr);

    // A folder whose path is longer than MAX_PATH - 1: a failure and an empty buffer, never
    // a cut (different) path.
    std::string deep = root;
    // Each round adds 61 characters and one folder, with names short enough for the file system. A
    // root of 20 characters takes five rounds: after four it is 264, still below 270, and then
    // 325.
    while (deep.size() < MAX_PATH + 10) {
        deep += "/" + std::string(60, 'd');
        fs::create_directory(deep);
    }
    List longList;
    longList.p = ILCreateFromPath(deep.c_str());
    ASSERT_NE(longList.p, nullptr);
    // The list itself can be made; only turning it into a MAX_PATH buffer fails. That buffer still
    // holds the path from the first conversion, so the empty string below proves that it was
    // cleared.
    EXPECT_FALSE(SHGetPathFromIDList(longList.p, path));
    EXPECT_STREQ(path, "");
    // A list that is not ours.
    const unsigned char foreign[] = { 5, 0, 'Z', 'a', 'b', 0, 0 };
    // The list is well formed: a count of 5 covers itself and three bytes, and a zero count ends
    // it. It must be refused for its content, not for its shape.
    EXPECT_FALSE(SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(foreign), path));
}

TEST_F(ShellNamespaceTest, DesktopHoldsHomeAndTheFileSystemRoot)
{
    Ref<IShellFolder> desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.p), S_OK);
    std::vector<std::string> top = names(desktop.p, SHCONTF_FOLDERS);
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], "Home");
    // Searched for rather than expected at a fixed place, since other locations may be listed as
    // well.
    EXPECT_NE(std::find(top.begin(), top.end(), "/"), top.end());
    EXPECT_TRUE(names(desktop.p, SHCONTF_NONFOLDERS).empty());

    List home;
    home.p = ILCreateFromPath(QDir::homePath().toUtf8().constData());
    ASSERT_NE(home.p, nullptr);
    // One list, two names: the flags decide between the name to show and the path to parse.
    EXPECT_EQ(displayName(desktop.p, home.p, SHGDN_NORMAL), "Home");
    EXPECT_EQ(displayName(desktop.p, home.p, SHGDN_FORPARSING), QDir::homePath().toStdString());
    SHFILEINFO info {};
    // SHGFI_PIDL makes the first argument an item list instead of a path, hence the cast. With
    // SHGFI_SYSICONINDEX the return value is the system image list, and iIcon an index into it,
    // for which 0 is valid.
    HIMAGELIST system = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(reinterpret_cast<LPCSTR>(home.p), 0, &info,
        sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME));
    EXPECT_NE(system, nullptr);
    EXPECT_GE(info.iIcon, 0);
    EXPECT_STREQ(info.szDisplayName, "Home");
    // The drive root of Windows paths names the file system's root.
    EXPECT_NE(SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
}

TEST_F(ShellNamespaceTest, FoldersListNameAndDescribeTheirItems)
{
    Ref<IShellFolder> desktop, folder, beta;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.p), S_OK);
    List rel;
    // wanted asks about SFGAO_FOLDER alone, so only that bit may come back although the folder has
    // subfolders too. eaten must cover the whole path.
    ULONG eaten = 0, wanted = SFGAO_FOLDER;
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, root.data(), &eaten, &rel.p, &wanted), S_OK);
    EXPECT_EQ(eaten, root.size());
    EXPECT_EQ(wanted, (ULONG)SFGAO_FOLDER);
    ASSERT_EQ(desktop->BindToObject(rel.p, nullptr, IID_IShellFolder, folder.out()), S_OK);

    EXPECT_EQ(names(folder.p, SHCONTF_FOLDERS), (std::vector<std::string> { "alpha", "Beta" }));
    EXPECT_EQ(names(folder.p, SHCONTF_NONFOLDERS), (std::vector<std::string> { "notes.txt" }));
    // The folders stay in front of the files, and the dot file appears only because hidden items
    // are asked for.
    EXPECT_EQ(names(folder.p, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
        (std::vector<std::string> { "alpha", "Beta", ".secret", "notes.txt" }));

    struct Case {
        const char* name;
        ULONG attributes;
    };
    const Case cases[] = {
        { "Beta", SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM },
        { "alpha", SFGAO_FOLDER | SFGAO_FILESYSTEM },
        { "notes.txt", SFGAO_FILESYSTEM },
        { ".secret", SFGAO_FILESYSTEM | SFGAO_HIDDEN },
        // A link back to its own ancestor is a folder that offers nothing to expand.
        { "Beta/inner/up", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_LINK },
    };
    // Compared for equality, so an attribute too many fails as well. The last name has three
    // parts, which the folder must parse in one call.
    for (const Case& c : cases)
        EXPECT_EQ(attributesOf(folder.p, c.name), c.attributes) << c.name;

    List b, a, n;
    ASSERT_EQ(
        folder->ParseDisplayName(nullptr, nullptr, const_cast<LPSTR>("Beta"), nullptr, &b.p, nullptr), S_OK);
    ASSERT_EQ(
        folder->ParseDisplayName(nullptr, nullptr, const_cast<LPSTR>("alpha"), nullptr, &a.p, nullptr), S_OK);
    ASSERT_EQ(
        folder->ParseDisplayName(nullptr, nullptr, const_cast<LPSTR>("notes.txt"), nullptr, &n.p, nullptr),
        S_OK);
    EXPECT_EQ(displayName(folder.p, b.p, SHGDN_FORPARSING), root + "/Beta");
    // With SHGDN_INFOLDER the parsing name is relative to the folder, so the leading path goes.
    EXPECT_EQ(displayName(folder.p, b.p, SHGDN_FORPARSING | SHGDN_INFOLDER), "Beta");
    // The order is in the low 16 bits of the HRESULT as a signed number. Without the cast to
    // short, -1 would read as 65535 and count as greater.
    EXPECT_LT((short)HRESULT_CODE(folder->CompareIDs(0, a.p, b.p)), 0);
    EXPECT_GT((short)HRESULT_CODE(folder->CompareIDs(0, n.p, a.p)), 0); // folders first
    EXPECT_EQ((short)HRESULT_CODE(folder->CompareIDs(0, a.p, a.p)), 0);

    // The item is relative to the folder that parsed it, so it must be bound through that same
    // folder.
    ASSERT_EQ(folder->BindToObject(b.p, nullptr, IID_IShellFolder, beta.out()), S_OK);
    EXPECT_EQ(names(beta.p, SHCONTF_FOLDERS), (std::vector<std::string> { "inner" }));
    // Starts as null to show that a refused bind to a file hands out no object.
    void* none = nullptr;
    EXPECT_NE(folder->BindToObject(n.p, nullptr, IID_IShellFolder, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ShellNamespaceTest, FolderChooserAnswersARealItemList)
{
    // The answer has to be set before the chooser is called, as it takes the place of a user's
    // choice.
    mfc_testing::scriptFileDialogs({ { root + "/alpha" } });
    // The chooser is given no length for this buffer, so it must have room for MAX_PATH
    // characters.
    char display[MAX_PATH] = "";
    BROWSEINFO bi {};
    bi.pszDisplayName = display;
    bi.lpszTitle = "Pick";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    ASSERT_NE(chosen, nullptr);
    // The buffer gets only the folder's own name; the full path has to come from the returned
    // list.
    EXPECT_STREQ(display, "alpha");
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(std::string(path), root + "/alpha");
    IMalloc* malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    // The returned list belongs to the caller and goes back through the shell's allocator, before
    // the reference to that allocator is given up.
    malloc->Free(chosen);
    malloc->Release();
}

} // namespace
