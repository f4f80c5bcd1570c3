#include "writer/iso/SessionImport.h"

#include "writer/iso/IsoImage.h"
#include "writer/iso/IsoLibrary.h"
#include "writer/iso/SessionTreeCheck.h"
#include "writer/layout/DiscPath.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace writer
{

namespace
{

// The data source libisofs reads the session through: the reader while the import runs,
// failing afterwards (imported files are never read when a session is appended).
struct ReaderSource {
    const BlockReader* reader = nullptr;
};

int sourceOpen(IsoDataSource*)
{
    return ISO_SUCCESS;
}

int sourceClose(IsoDataSource*)
{
    return ISO_SUCCESS;
}

int sourceRead(IsoDataSource* src, uint32_t lba, uint8_t* buffer)
{
    auto* data = static_cast<ReaderSource*>(src->data);
    if (!data->reader || !(*data->reader)(lba, buffer))
        return ISO_DATA_SOURCE_FAILURE;
    return ISO_SUCCESS;
}

void sourceFree(IsoDataSource* src)
{
    delete static_cast<ReaderSource*>(src->data);
}

IsoDataSource* newSource(const BlockReader* reader)
{
    auto* src = static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource)));
    src->refcount = 1;
    src->open = sourceOpen;
    src->close = sourceClose;
    src->read_block = sourceRead;
    src->free_data = sourceFree;
    src->data = new ReaderSource { reader };
    return src;
}

// The import's own bound on depth and entries, in case a tree the walk passed still leads
// libisofs on: it reports every entry before adding it and stops when told.
struct ImportBound {
    const ImportLimits& limits;
    uint64_t entries = 0;
    std::string error;
};

int boundEntry(IsoImage* image, IsoFileSource* file)
{
    auto* bound = static_cast<ImportBound*>(iso_image_get_attached_data(image));
    if (!bound)
        return 1;
    char* path = iso_file_source_get_path(file);
    int depth = 0;
    for (const char* c = path; c && *c; ++c)
        depth += *c == '/';
    std::free(path);
    if (depth > bound->limits.maxDepth) {
        bound->error = "the session's folders nest too deep";
        return -1;
    }
    if (++bound->entries > bound->limits.maxEntries) {
        bound->error = "the session holds too many entries";
        return -1;
    }
    return 1;
}

// The layout name of an imported entry: "." and ".." (which Rock Ridge and Joliet names can
// be) become as many "_", as the other bytes a disc path cannot hold do; so no entry of the
// session is left out of the layout, and out of the next session.
std::string importedName(const std::string& raw)
{
    if (raw == "." || raw == "..")
        return std::string(raw.size(), '_');
    return sanitizedName(raw);
}

// Builds the layout tree of an imported directory.
struct TreeReader {
    const ImportLimits& limits;
    uint64_t entries = 0;
    std::string error;

    bool read(IsoDir* dir, const std::string& path, int depth, LayoutNode* into)
    {
        if (depth > limits.maxDepth) {
            error = "the session's folders nest too deep";
            return false;
        }
        IsoDirIter* iter = nullptr;
        if (iso_dir_get_children(dir, &iter) < 0) {
            error = "the session's folder cannot be read";
            return false;
        }
        std::vector<IsoNode*> nodes;
        IsoNode* node = nullptr;
        while (iso_dir_iter_next(iter, &node) == 1)
            nodes.push_back(node);
        iso_dir_iter_free(iter);
        for (IsoNode* n : nodes) {
            const enum IsoNodeType type = iso_node_get_type(n);
            if (type != LIBISO_DIR && type != LIBISO_FILE)
                continue; // links, special files and boot catalogues are not layout entries
            const std::string raw = iso_node_get_name(n);
            std::string name = importedName(raw);
            if (name.empty())
                continue;
            name = uniqueName(
                name, [into](const std::string& taken) { return into->child(taken) != nullptr; });
            if (++entries > limits.maxEntries) {
                error = "the session holds too many entries";
                return false;
            }
            auto entry = std::make_unique<LayoutNode>();
            entry->name = name;
            entry->folder = type == LIBISO_DIR;
            entry->modified = int64_t(iso_node_get_mtime(n));
            entry->importedFrom = path + "/" + raw;
            if (!entry->folder)
                entry->size = uint64_t(iso_file_get_size(reinterpret_cast<IsoFile*>(n)));
            LayoutNode* added = into->adopt(std::move(entry));
            if (added->folder && !read(reinterpret_cast<IsoDir*>(n), added->importedFrom, depth + 1, added))
                return false;
        }
        return true;
    }
};

} // namespace

ImportedImage::~ImportedImage()
{
    if (image_)
        iso_image_unref(image_);
}

ImportedImage& ImportedImage::operator=(ImportedImage&& other) noexcept
{
    if (this != &other) {
        if (image_)
            iso_image_unref(image_);
        image_ = other.release();
    }
    return *this;
}

Iso_Image* ImportedImage::release()
{
    Iso_Image* image = image_;
    image_ = nullptr;
    return image;
}

bool importSession(
    const BlockReader& reader, uint32_t start, const ImportLimits& limits, ImportedSession* session)
{
    initIsoLibrary();
    *session = ImportedSession();
    session->identity.start = start;
    std::string pvd(kIsoBlockSize, '\0');
    if (!reader(start + 16, reinterpret_cast<uint8_t*>(pvd.data()))) {
        session->error = "the session's volume descriptor cannot be read";
        return false;
    }
    if (pvd[0] != 1 || pvd.compare(1, 5, "CD001") != 0) {
        session->error = "the session holds no ISO 9660 file system";
        return false;
    }
    session->identity.pvd = pvd;
    // libisofs follows folders by recursion: a looping or oversized tree never reaches it.
    if (!checkSessionTrees(reader, start, limits, &session->error))
        return false;

    IsoImage* image = nullptr;
    if (iso_image_new("", &image) < 0) {
        session->error = "libisofs cannot make an image";
        return false;
    }
    ImportedImage owned(image);
    iso_image_set_truncate_mode(image, 0, 255);
    IsoReadOpts* opts = nullptr;
    if (iso_read_opts_new(&opts, 0) < 0) {
        session->error = "libisofs cannot make its read options";
        return false;
    }
    iso_read_opts_set_start_block(opts, start);
    iso_read_opts_set_input_charset(opts, "UTF-8");
    IsoDataSource* src = newSource(&reader);
    IsoReadImageFeatures* features = nullptr;
    ImportBound bound { limits, 0, {} };
    iso_image_attach_data(image, &bound, nullptr);
    iso_tree_set_report_callback(image, boundEntry);
    const int status = iso_image_import(image, src, opts, &features);
    iso_tree_set_report_callback(image, nullptr);
    iso_image_attach_data(image, nullptr, nullptr);
    // From here on the source fails every read: the reader is the caller's, for this call only.
    static_cast<ReaderSource*>(src->data)->reader = nullptr;
    iso_data_source_unref(src);
    iso_read_opts_free(opts);
    if (features)
        iso_read_image_features_destroy(features);
    if (!bound.error.empty()) {
        session->error = bound.error;
        return false;
    }
    if (status < 0) {
        session->error = std::string("the session cannot be read: ") + iso_error_to_msg(status);
        return false;
    }
    auto root = std::make_unique<LayoutNode>();
    root->folder = true;
    TreeReader tree { limits, 0, {} };
    if (!tree.read(iso_image_get_root(image), "", 1, root.get())) {
        session->error = tree.error;
        return false;
    }
    session->image = std::move(owned);
    session->tree = std::move(root);
    return true;
}

} // namespace writer
