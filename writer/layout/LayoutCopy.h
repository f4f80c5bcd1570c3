#pragma once
// A copy of layout entries made again from their local sources (the data-disc burner's copy of a
// layout folder inside the layout). While the source is listed each entry is named with its
// place in the copy; the local files are read afterwards, touching no layout, so on any thread,
// into one detached tree whose root stands for the copy's target; that tree is then placed at
// the target as an added local folder is (LayoutModel::place: names that meet get names of
// their own, the same local file refreshes its entry). Folders made by the copy carry the time
// of the read.
#include "writer/layout/LeftOut.h"
#include "writer/layout/LocalTree.h"

#include <string>
#include <vector>

namespace writer
{

class LayoutCopy
{
public:
    // The copy goes into the layout folder `target`.
    explicit LayoutCopy(std::string target);

    const std::string& target() const { return target_; }
    // A folder of the copy at `discPath` (below the target, after its parent folder). False when
    // it would lie deeper than the layout's deepest level: it is left out, said by the path of
    // the folder it copies (`sourcePath`), and nothing below it may be named.
    bool addFolder(const std::string& discPath, const std::string& sourcePath);
    // A file of the copy at `discPath`, read again from `localFile`.
    void addFile(const std::string& discPath, const std::string& localFile);
    // The contents of the local folder `localFolder` at `discPath`, as an added folder's.
    void addLocalFolder(const std::string& discPath, const std::string& localFolder);
    bool empty() const { return entries_.empty(); }

    // Reads the local files and folders named, in the order named; what cannot be read (gone,
    // no longer a file, too deep) is in the result's list of what was left out.
    LocalRead read() const;

private:
    enum class Kind { Folder, File, LocalFolder };
    struct Entry {
        Kind kind;
        std::string discPath;
        std::string localPath;
    };
    std::string target_;
    std::vector<Entry> entries_;
    LeftOutList leftOut_;
};

} // namespace writer
