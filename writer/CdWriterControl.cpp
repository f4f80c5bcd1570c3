#include "writer/CdWriterControl.h"

#include "writer/WriterUnits.h"
#include "writer/iso/IsoFile.h"

#include <algorithm>
#include <cstdint>

namespace writer
{

namespace
{

std::string_view text(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

LONG clampLong(uint64_t v)
{
    return LONG(std::min<uint64_t>(v, INT32_MAX));
}

} // namespace

CdWriterControl::CdWriterControl() = default;
CdWriterControl::~CdWriterControl() = default;

BOOL CdWriterControl::AddLayoutFile(const char* discPath, const char* localFile)
{
    return layout_.addFile(text(discPath), text(localFile));
}

BOOL CdWriterControl::AddLayoutTree(const char* discPath, const char* localPattern)
{
    return !text(localPattern).empty() && layout_.addTree(text(discPath), text(localPattern));
}

BOOL CdWriterControl::RemoveLayoutItem(const char* discPath)
{
    return layout_.remove(text(discPath));
}

BOOL CdWriterControl::RenameLayoutFile(const char* discPath, const char* newName)
{
    return layout_.renameFile(text(discPath), text(newName));
}

BOOL CdWriterControl::RenameLayoutFolder(const char* discPath, const char* newName)
{
    return layout_.renameFolder(text(discPath), text(newName));
}

BOOL CdWriterControl::LayoutPathExists(const char* discPath) const
{
    return layout_.exists(text(discPath));
}

LONG CdWriterControl::GetLayoutFileCount() const
{
    return clampLong(layout_.fileCount());
}

LONG CdWriterControl::GetLayoutFolderCount() const
{
    return clampLong(layout_.folderCount());
}

IsoSettings CdWriterControl::isoSettings(uint32_t startBlock) const
{
    IsoSettings settings;
    settings.volumeLabel = volumeLabel_;
    settings.startBlock = startBlock;
    settings.extensions = discNames_ != FALSE;
    return settings;
}

LONG CdWriterControl::GetLayoutSize()
{
    if (layout_.empty())
        return 0;
    if (sizeGeneration_ != layout_.generation() || sizeNames_ != discNames_) {
        uint32_t blocks = 0;
        IsoFailure failure;
        if (IsoImageStream::measure(layout_.root(), isoSettings(), &blocks, &failure))
            sizeBlocks_ = clampLong(blocks);
        sizeGeneration_ = layout_.generation();
        sizeNames_ = discNames_;
    }
    return sizeBlocks_;
}

BOOL CdWriterControl::ListLayoutFolder(const char* discPath)
{
    std::vector<LayoutEntry> entries;
    if (!layout_.list(text(discPath), &entries))
        return FALSE;
    for (const LayoutEntry& entry : entries)
        if (onLayoutEntryListed)
            onLayoutEntryListed(entry);
    return TRUE;
}

BOOL CdWriterControl::CreateIsoImage(const char* isoFile)
{
    isoFailure_ = {};
    if (layout_.empty() || text(isoFile).empty())
        return FALSE;
    return writeIsoFile(layout_.root(), isoSettings(), std::string(text(isoFile)), &isoFailure_);
}

LONG CdWriterControl::GetTotalTime() const
{
    return clampLong(tracks_.totalSectors());
}

BOOL CdWriterControl::RemoveTrack(SHORT position)
{
    return tracks_.remove(position);
}

BOOL CdWriterControl::InsertTrack(const char* file, SHORT position)
{
    return !text(file).empty() && tracks_.insert(std::string(text(file)), position);
}

void CdWriterControl::ListTracks()
{
    std::vector<TrackListing> listing = tracks_.listing();
    for (const TrackListing& track : listing)
        if (onTrackListed)
            onTrackListed(track);
}

LONG CdWriterControl::ConvertToBytes(LONG amount, LONG unit) const
{
    return writer::ConvertToBytes(amount, unit);
}

std::string CdWriterControl::FormatTime(LONG sectors) const
{
    return writer::FormatTime(sectors);
}

BOOL CdWriterControl::PrepareWrite(BOOL prepare)
{
    prepared_ = prepare ? TRUE : FALSE;
    return TRUE;
}

} // namespace writer
