// The ".zvd" form of the document: version, four pages (colour, background, objects),
// tracks, album strings and stock paths, in one archive.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/MemoryArchive.h"
#include "labeldoc/document/ObjectList.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Image.h"

void CLabelDocument::StorePages(CArchive& ar, BOOL withBackgrounds)
{
    for (CCoverPage& page : m_pages) {
        ar << DWORD(page.m_crBackground) << DWORD(page.m_pBackground ? 1 : 0);
        if (page.m_pBackground && withBackgrounds)
            page.m_pBackground->Serialize(ar);
        WriteObjectList(ar, page.m_objects);
    }
}

DWORD CLabelDocument::LoadPages(CArchive& ar, BOOL withBackgrounds)
{
    DWORD withoutBackground = 0;
    for (int i = 0; i < 4; ++i) {
        CCoverPage& page = m_pages[i];
        DWORD colour, hasBackground;
        ar >> colour >> hasBackground;
        page.m_crBackground = colour;
        if (!withBackgrounds) {
            // Only the flag: a page that had none loses its background once all is read, the
            // others keep theirs.
            if (!hasBackground)
                withoutBackground |= 1u << i;
        } else if (hasBackground) {
            // The body has no tag; the page owns the picture before it is read.
            auto* image = new CImage;
            page.SetBackgroundImage(image);
            image->Serialize(ar);
        }
        ReadObjectList(ar, page.m_objects);
        for (POSITION pos = page.m_objects.GetHeadPosition(); pos;) {
            auto* object = static_cast<CBaseObject*>(page.m_objects.GetNext(pos));
            if (object->m_bSelected)
                page.m_selection.AddTail(object);
        }
    }
    return withoutBackground;
}

namespace
{
void serializeTrack(CArchive& ar, CTrackInfo& track)
{
    for (CString* field : { &track.m_strArtist, &track.m_strTitle, &track.m_strPlayTime }) {
        if (ar.IsStoring())
            WriteText(ar, *field);
        else
            ReadText(ar, *field);
    }
}
} // namespace

void CLabelDocument::Serialize(CArchive& ar, BOOL withBackgrounds)
{
    CLabelStock* stocks[3] = { &m_stockDisc, &m_stockFrontInside, &m_stockBack };
    if (ar.IsStoring()) {
        WriteText(ar, kVersion);
        StorePages(ar, withBackgrounds);
        ar << DWORD(m_tracks.size());
        for (CTrackInfo* track : m_tracks)
            serializeTrack(ar, *track);
        WriteText(ar, m_strAlbumTitle);
        WriteText(ar, m_strAlbumArtist);
        WriteText(ar, m_strAlbumYear);
        for (CLabelStock* stock : stocks)
            WriteText(ar, stock->m_strPath);
        return;
    }
    try {
        CString version;
        ReadText(ar, version);
        const DWORD withoutBackground = LoadPages(ar, withBackgrounds);
        DWORD count;
        ar >> count;
        // Each track takes at least three bytes: a count beyond the data ends at its end.
        for (DWORD i = 0; i < count; ++i) {
            m_tracks.push_back(new CTrackInfo);
            serializeTrack(ar, *m_tracks.back());
        }
        ReadText(ar, m_strAlbumTitle);
        ReadText(ar, m_strAlbumArtist);
        ReadText(ar, m_strAlbumYear);
        CString paths[3];
        for (CString& path : paths)
            ReadText(ar, path);
        ReadLabelStock(m_stockDisc, paths[0], kDiscKind);
        ReadLabelStock(m_stockFrontInside, paths[1], kFrontInsideKind);
        ReadLabelStock(m_stockBack, paths[2], kBackKind);
        ApplyStockSizes();
        for (int i = 0; i < 4; ++i)
            if (withoutBackground & (1u << i))
                m_pages[i].SetBackgroundImage(nullptr);
    } catch (...) {
        // A file leaves an empty document; a snapshot's reader puts the old contents back.
        if (withBackgrounds)
            DeleteContents();
        throw;
    }
}

std::string CLabelDocument::StoreBytes(BOOL withBackgrounds)
{
    return StoreToBytes([this, withBackgrounds](CArchive& ar) { Serialize(ar, withBackgrounds); });
}

BOOL CLabelDocument::LoadBytes(const void* data, size_t size)
{
    DeleteContents();
    return LoadFromBytes(data, size, [this](CArchive& ar) { Serialize(ar); });
}
