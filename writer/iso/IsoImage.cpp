#include "writer/iso/IsoImage.h"

#include "platform/outside/LocalFiles.h"
#include "writer/iso/IsoLibrary.h"
#include "writer/iso/SessionImport.h"
#include "writer/iso/SourceStream.h"
#include "writer/layout/LocalSource.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace writer
{

namespace
{

IsoFailure failureOf(IsoFailure::Kind kind, std::string file, std::string message)
{
    return IsoFailure { kind, std::move(file), std::move(message) };
}

void setTimes(IsoNode* node, int64_t modified)
{
    iso_node_set_mtime(node, time_t(modified));
    iso_node_set_atime(node, time_t(modified));
    iso_node_set_ctime(node, time_t(modified));
}

// Takes the files of an imported image out of their folders (keyed by their session path) and
// empties its root: the layout then puts back what it keeps.
void takeImportedFiles(
    IsoImage* image, IsoDir* dir, const std::string& path, std::map<std::string, IsoNode*>* files)
{
    std::vector<IsoNode*> nodes;
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1)
        nodes.push_back(node);
    iso_dir_iter_free(iter);
    for (IsoNode* n : nodes) {
        const std::string nodePath = path + "/" + iso_node_get_name(n);
        if (iso_node_get_type(n) == LIBISO_DIR) {
            takeImportedFiles(image, reinterpret_cast<IsoDir*>(n), nodePath, files);
        } else if (iso_node_get_type(n) == LIBISO_FILE) {
            if (iso_node_take(n) >= 0)
                (*files)[nodePath] = n; // the reference the folder had is ours now
        }
    }
    if (dir == iso_image_get_root(image))
        for (IsoNode* n : nodes)
            if (iso_node_get_type(n) != LIBISO_FILE)
                iso_node_remove(n);
}

// A file's mode on the disc, as Linux tools burn a tree for others: readable by everyone,
// writable by nobody, executable by everyone when the source is executable by anyone.
mode_t discFileMode(uint32_t permissions)
{
    return mode_t(0444 | ((permissions & 0111) ? 0111 : 0));
}

} // namespace

// The libisofs tree of a layout. In measuring mode local files that are gone are left out.
struct IsoTreeBuilder {
    IsoTreeBuilder(bool theMeasuring, std::vector<IsoImageStream::Source>* theSources,
        std::shared_ptr<SourceWatch> theWatch)
        : measuring(theMeasuring)
        , sources(theSources)
        , watch(std::move(theWatch))
    {
    }

    IsoImage* image = nullptr;
    bool measuring;
    std::vector<IsoImageStream::Source>* sources;
    std::shared_ptr<SourceWatch> watch;
    IsoFailure failure;
    // The imported session's files, while a session appended to it is built.
    bool appending = false;
    std::map<std::string, IsoNode*> importedFiles;

    ~IsoTreeBuilder()
    {
        for (auto& [path, node] : importedFiles)
            iso_node_unref(node);
    }

    // An imported file: its node from the session (appending), or an entry without data
    // taking the same room in the tree (measuring).
    bool addImported(const LayoutNode& file, IsoDir* dir)
    {
        if (measuring) {
            IsoStream* empty = nullptr;
            int status = iso_memory_stream_new(static_cast<unsigned char*>(std::malloc(1)), 0, &empty);
            if (status < 0)
                return internal(status, file.name);
            IsoFile* added = nullptr;
            status = iso_image_add_new_file(image, dir, file.name.c_str(), empty, &added);
            if (status < 0) {
                iso_stream_unref(empty);
                return internal(status, file.name);
            }
            setTimes(reinterpret_cast<IsoNode*>(added), file.modified);
            return true;
        }
        auto it = appending ? importedFiles.find(file.importedFrom) : importedFiles.end();
        if (it == importedFiles.end()) {
            failure = failureOf(IsoFailure::Kind::Imported, {},
                appending ? file.importedFrom + ": not in the disc's last session"
                          : "the layout holds entries of an imported session");
            return false;
        }
        IsoNode* node = it->second;
        importedFiles.erase(it);
        iso_node_set_permissions(node, discFileMode(uint32_t(iso_node_get_permissions(node))));
        int status = iso_image_set_node_name(image, node, file.name.c_str(), 0);
        if (status >= 0)
            status = iso_dir_add_node(dir, node, ISO_REPLACE_NEVER);
        if (status < 0) {
            iso_node_unref(node);
            return internal(status, file.name);
        }
        return true;
    }

    bool add(const LayoutNode& folder, IsoDir* dir)
    {
        for (const auto& child : folder.children) {
            if (child->imported() && !child->folder) {
                if (!addImported(*child, dir))
                    return false;
                continue;
            }
            if (child->folder) {
                IsoDir* sub = nullptr;
                int status = iso_tree_add_new_dir(dir, child->name.c_str(), &sub);
                if (status < 0)
                    return internal(status, child->name);
                setTimes(reinterpret_cast<IsoNode*>(sub), child->modified);
                if (!add(*child, sub))
                    return false;
                continue;
            }
            outside::LocalFileFacts facts = outside::ExamineLocalPath(child->localPath);
            if (facts.kind != outside::LocalKind::Regular) {
                if (measuring)
                    continue;
                failure = failureOf(IsoFailure::Kind::SourceMissing, child->localPath,
                    facts.error.empty() ? child->localPath + ": not a regular file" : facts.error);
                return false;
            }
            // The image takes the file as the layout recorded it; the stream holds it to that.
            if (!measuring && !sameSource(*child, facts)) {
                failure = failureOf(
                    IsoFailure::Kind::SourceRead, child->localPath, changedAfterAddedText(child->localPath));
                return false;
            }
            int status = 0;
            IsoStream* stream = newSourceStream(*child, facts.device, facts.inode, watch, &status);
            if (!stream)
                return internal(status, child->name);
            IsoFile* added = nullptr;
            status = iso_image_add_new_file(image, dir, child->name.c_str(), stream, &added);
            if (status < 0) {
                iso_stream_unref(stream);
                return internal(status, child->name);
            }
            iso_node_set_permissions(reinterpret_cast<IsoNode*>(added), discFileMode(facts.permissions));
            setTimes(reinterpret_cast<IsoNode*>(added), child->modified);
            if (sources)
                sources->push_back({ child->localPath, child->size });
        }
        return true;
    }

    bool internal(int status, const std::string& name)
    {
        failure = failureOf(IsoFailure::Kind::Internal, {}, name + ": " + iso_error_to_msg(status));
        return false;
    }

    // The image's burn source; null with `failure` set. `imported` is taken over.
    burn_source* create(
        const LayoutNode& root, const IsoSettings& settings, ImportedImage* imported = nullptr)
    {
        initIsoLibrary();
        image = nullptr;
        int status = 0;
        if (imported && *imported) {
            appending = true;
            image = imported->release();
            iso_image_set_volume_id(image, settings.volumeLabel.c_str());
            takeImportedFiles(image, iso_image_get_root(image), "", &importedFiles);
        } else if ((status = iso_image_new(settings.volumeLabel.c_str(), &image)) < 0) {
            internal(status, "image");
            return nullptr;
        }
        iso_tree_set_follow_symlinks(image, 1);
        iso_image_set_truncate_mode(image, 0, int(255));
        burn_source* source = nullptr;
        IsoWriteOpts* opts = nullptr;
        if (add(root, iso_image_get_root(image)) && (status = iso_write_opts_new(&opts, 0)) >= 0) {
            iso_write_opts_set_iso_level(opts, 3);
            iso_write_opts_set_rockridge(opts, settings.extensions ? 1 : 0);
            iso_write_opts_set_joliet(opts, settings.extensions ? 1 : 0);
            iso_write_opts_set_joliet_long_names(opts, 1);
            iso_write_opts_set_joliet_longer_paths(opts, 1);
            // Readable by everyone on any system, as a distributed disc should be; files keep
            // the modes set above (discFileMode).
            iso_write_opts_set_replace_mode(opts, 1, 0, 1, 1);
            iso_write_opts_set_dir_rec_mtime(opts, 1);
            iso_write_opts_set_ms_block(opts, settings.startBlock);
            iso_write_opts_set_appendable(opts, appending ? 1 : 0);
            if (measuring) {
                iso_write_opts_set_will_cancel(opts, 1);
                iso_write_opts_set_fifo_size(opts, 32);
            } else {
                iso_write_opts_set_fifo_size(opts, int(IsoImageStream::kFifoBlocks));
            }
            status = iso_image_create_burn_source(image, opts, &source);
            if (status < 0)
                internal(status, "image");
            iso_write_opts_free(opts);
        } else if (!failure) {
            internal(status, "options");
        }
        iso_image_unref(image);
        return failure ? nullptr : source;
    }
};

std::unique_ptr<IsoImageStream> IsoImageStream::start(
    const LayoutNode& root, const IsoSettings& settings, IsoFailure* failure, ImportedImage* imported)
{
    std::unique_ptr<IsoImageStream> stream(new IsoImageStream);
    stream->watch_ = std::make_shared<SourceWatch>();
    IsoTreeBuilder builder(false, &stream->sources_, stream->watch_);
    stream->source_ = builder.create(root, settings, imported);
    if (!stream->source_) {
        if (failure)
            *failure = builder.failure;
        return nullptr;
    }
    stream->imageBlocks_ = uint32_t(stream->source_->get_size(stream->source_) / kIsoBlockSize);
    stream->totalBlocks_ = std::max(stream->imageBlocks_, kMinDataTrackBlocks);
    return stream;
}

bool IsoImageStream::measure(
    const LayoutNode& root, const IsoSettings& settings, uint32_t* blocks, IsoFailure* failure)
{
    IsoTreeBuilder builder(true, nullptr, std::make_shared<SourceWatch>());
    burn_source* source = builder.create(root, settings);
    if (!source) {
        if (failure)
            *failure = builder.failure;
        return false;
    }
    *blocks = std::max(uint32_t(source->get_size(source) / kIsoBlockSize), kMinDataTrackBlocks);
    source->cancel(source);
    releaseBurnSource(source);
    return true;
}

IsoImageStream::~IsoImageStream()
{
    if (source_) {
        if (delivered_ < imageBlocks_ || failure_)
            source_->cancel(source_);
        releaseBurnSource(source_);
    }
}

void IsoImageStream::cancel()
{
    if (!cancelled_.exchange(true))
        source_->cancel(source_);
}

int64_t IsoImageStream::fail(IsoFailure failure)
{
    if (!failure_)
        failure_ = std::move(failure);
    return -1;
}

// After the generator failed: the first local file that is not as it was when the image was
// started, or that cannot be read to its end.
void IsoImageStream::findFailedSource()
{
    if (watch_->failed()) {
        fail(watch_->failure());
        return;
    }
    for (const Source& s : sources_) {
        outside::LocalFileFacts facts = outside::ExamineLocalPath(s.path);
        if (facts.kind != outside::LocalKind::Regular) {
            fail(failureOf(
                IsoFailure::Kind::SourceMissing, s.path, s.path + ": gone while the image was made"));
            return;
        }
        if (facts.size != s.size) {
            fail(failureOf(
                IsoFailure::Kind::SourceRead, s.path, s.path + ": changed while the image was made"));
            return;
        }
    }
    fail(failureOf(IsoFailure::Kind::SourceRead, {}, "a file could not be read while the image was made"));
}

// Takes `blocks` blocks out of libisofs's fifo in one piece, once it holds them all: a read
// of a partly filled fifo waits for every block the generator adds, one wake-up each.
bool IsoImageStream::take(uint8_t* buffer, uint32_t blocks)
{
    const size_t bytes = size_t(blocks) * kIsoBlockSize;
    for (;;) {
        size_t capacity = 0, free = 0;
        const int state = iso_ring_buffer_get_status(source_, &capacity, &free);
        // Only an active generator brings more; an ended or failed one is read out as it is.
        if (state != 1 || capacity - free >= bytes || cancelled_)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int got = readBurnSource(source_, buffer, int(bytes));
    if (cancelled_) {
        fail(failureOf(IsoFailure::Kind::Cancelled, {}, "cancelled"));
        return false;
    }
    // A file that failed is never padded over: no block generated after it is delivered.
    if (watch_->failed()) {
        fail(watch_->failure());
        return false;
    }
    if (got != int(bytes)) {
        findFailedSource();
        return false;
    }
    taken_ += blocks;
    return true;
}

int64_t IsoImageStream::read(uint8_t* buffer, uint32_t blocks)
{
    if (failure_)
        return -1;
    if (cancelled_)
        return fail(failureOf(IsoFailure::Kind::Cancelled, {}, "cancelled"));
    if (watch_->failed())
        return fail(watch_->failure());
    uint32_t done = 0;
    while (done < blocks && delivered_ < imageBlocks_) {
        const uint32_t held = taken_ - delivered_;
        if (held > 0) {
            const uint32_t n = std::min(blocks - done, held);
            std::memcpy(buffer + size_t(done) * kIsoBlockSize,
                chunk_.get() + size_t(kChunkBlocks - held) * kIsoBlockSize, size_t(n) * kIsoBlockSize);
            done += n;
            delivered_ += n;
            continue;
        }
        const uint32_t want = std::min(kChunkBlocks, imageBlocks_ - taken_);
        if (blocks - done >= want) {
            // A whole piece goes straight to the caller.
            if (!take(buffer + size_t(done) * kIsoBlockSize, want))
                return -1;
            done += want;
            delivered_ += want;
            continue;
        }
        if (!chunk_)
            chunk_.reset(new uint8_t[size_t(kChunkBlocks) * kIsoBlockSize]);
        // The piece is kept at the end of the buffer, so that what is held always ends there.
        if (!take(chunk_.get() + size_t(kChunkBlocks - want) * kIsoBlockSize, want))
            return -1;
    }
    if (delivered_ >= imageBlocks_ && !generatorChecked_) {
        // A generator that failed cannot have delivered every block; this is a second guard.
        generatorChecked_ = true;
        size_t size = 0, free = 0;
        int state = iso_ring_buffer_get_status(source_, &size, &free);
        if (state == 3 || state == 7) {
            findFailedSource();
            return -1;
        }
    }
    if (delivered_ >= imageBlocks_ && done < blocks) {
        uint32_t pad = std::min(blocks - done, totalBlocks_ - delivered_);
        std::memset(buffer + size_t(done) * kIsoBlockSize, 0, size_t(pad) * kIsoBlockSize);
        done += pad;
        delivered_ += pad;
    }
    return int64_t(done);
}

} // namespace writer
