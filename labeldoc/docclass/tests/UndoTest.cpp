// Undo and redo by snapshots: the enable rules, the limit of twenty steps, and mixed
// sequences of background and object edits where every restored point must give the whole
// document of that point.
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::unique_ptr<CZelvaneDoc> newDocument()
{
    std::unique_ptr<CZelvaneDoc> doc(static_cast<CZelvaneDoc*>(RUNTIME_CLASS(CZelvaneDoc)->CreateObject()));
    doc->OnNewDocument();
    return doc;
}

// Backgrounds are drawing objects too; a shape's fill colour names it here.
CBaseObject* picture(COLORREF tag)
{
    return new CShape(CRect(0, 0, 100, -100), CShape::rectangle, tag, 0);
}

// Everything an edit below can change: per page the colour, the background and the objects'
// places and selection; the tracks.
std::string describe(CZelvaneDoc& doc)
{
    std::ostringstream out;
    for (int i = 0; i < 4; ++i) {
        const CCoverPage& page = doc.m_pages[i];
        out << "page" << i << " colour " << page.m_crBackground << " background ";
        if (auto* shape = dynamic_cast<CShape*>(page.m_pBackground))
            out << shape->m_crFill;
        else
            out << "none";
        out << " objects";
        for (POSITION pos = page.m_objects.GetHeadPosition(); pos;) {
            auto* object = static_cast<CBaseObject*>(page.m_objects.GetNext(pos));
            out << ' ' << object->m_x << ',' << object->m_y << (object->m_bSelected ? "*" : "");
        }
        out << " selection " << page.m_selection.GetCount() << '\n';
    }
    out << "tracks " << doc.m_tracks.size();
    return out.str();
}

CBaseObject* firstObject(CZelvaneDoc& doc, int page)
{
    return static_cast<CBaseObject*>(doc.m_pages[page].m_objects.GetHead());
}

// The edits of the sequences, each followed by the checkpoint its command takes.
struct Edit {
    const char* name;
    void (*apply)(CZelvaneDoc&);
};

void addObject(CZelvaneDoc& doc)
{
    doc.AddObject(picture(RGB(1, 1, 1)));
    doc.CheckPoint(CUndoManager::kDocument);
}

void moveObject(CZelvaneDoc& doc)
{
    firstObject(doc, doc.CurrentPageIndex())->m_x += 100;
    doc.CheckPoint(CUndoManager::kDocument);
}

void background(CZelvaneDoc& doc, COLORREF tag)
{
    doc.SetBackgroundImage(picture(tag));
    doc.CheckPointForProperty();
}

void selectFirst(CZelvaneDoc& doc)
{
    CBaseObject* object = firstObject(doc, doc.CurrentPageIndex());
    object->m_bSelected = TRUE;
    doc.m_pCurPage->m_selection.AddTail(object);
    doc.CheckPoint(CUndoManager::kDocument);
}

void deselect(CZelvaneDoc& doc)
{
    for (POSITION pos = doc.m_pCurPage->m_objects.GetHeadPosition(); pos;)
        static_cast<CBaseObject*>(doc.m_pCurPage->m_objects.GetNext(pos))->m_bSelected = FALSE;
    doc.m_pCurPage->m_selection.RemoveAll();
    doc.CheckPoint(CUndoManager::kDocument);
}

void page(CZelvaneDoc& doc, int index)
{
    doc.SetCurrentPage(&doc.m_pages[index]);
}

void removeBackground(CZelvaneDoc& doc)
{
    doc.SetBackgroundImage(nullptr);
    doc.CheckPointForProperty();
}

void colour(CZelvaneDoc& doc)
{
    doc.m_pCurPage->m_crBackground = RGB(0, 0, 200);
    doc.CheckPoint(CUndoManager::kDocument);
}

void addTrack(CZelvaneDoc& doc)
{
    doc.m_tracks.push_back(new CTrackInfo);
    doc.CheckPoint(CUndoManager::kDocument);
}

// Runs the edits, then undoes every one and redoes every one, comparing each point with
// what the document was when that point was made.
void checkSequence(const std::vector<Edit>& edits)
{
    auto doc = newDocument();
    std::vector<std::string> states { describe(*doc) };
    for (const Edit& edit : edits) {
        CObject* head = doc->m_undo.GetHead();
        edit.apply(*doc);
        // Page switches take no checkpoint: they make no point of the history.
        if (doc->m_undo.GetHead() != head)
            states.push_back(describe(*doc));
        else
            states.back() = describe(*doc);
    }
    SCOPED_TRACE(states.back());
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(doc->Undo()) << "undo to point " << i - 1;
        EXPECT_EQ(describe(*doc), states[i - 1]) << "after undo to point " << i - 1;
    }
    EXPECT_FALSE(doc->CanUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(describe(*doc), states[i]) << "after redo to point " << i;
    }
    EXPECT_FALSE(doc->CanRedo());
}

} // namespace

TEST(Undo, EnableRulesFollowTheLists)
{
    auto doc = newDocument();
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_FALSE(doc->Undo());
    addObject(*doc);
    EXPECT_TRUE(doc->CanUndo());
    EXPECT_TRUE(doc->Undo());
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(doc->CanRedo());
    EXPECT_TRUE(doc->m_pages[0].m_objects.IsEmpty());
    // A new edit after an undo empties the redo list.
    addObject(*doc);
    EXPECT_FALSE(doc->CanRedo());
    // New starts the history again.
    doc->OnNewDocument();
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->m_undo.GetCount(), 1);
}

TEST(Undo, TwentyStepsBackAndTheOldestStatesAreGone)
{
    auto doc = newDocument();
    for (int i = 0; i < 25; ++i)
        addObject(*doc);
    EXPECT_EQ(doc->m_undo.GetCount(), 21);
    int undone = 0;
    while (doc->Undo())
        ++undone;
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(doc->m_pages[0].m_objects.GetCount(), 5);
    EXPECT_FALSE(doc->IsModified());
}

TEST(Undo, EveryPointRestoresTheWholeDocument)
{
    const struct {
        const char* name;
        std::vector<Edit> edits;
    } cases[] = {
        // The head below a move is a background snapshot: the move is undone all the same.
        { "background then move",
            { { "add", addObject }, { "bg A", [](CZelvaneDoc& d) { background(d, 0xA); } },
                { "move", moveObject } } },
        // Background A, an object edit, background B: undoing B shows A again.
        { "background, edit, background",
            { { "add", addObject }, { "bg A", [](CZelvaneDoc& d) { background(d, 0xA); } },
                { "move", moveObject }, { "bg B", [](CZelvaneDoc& d) { background(d, 0xB); } } } },
        // A background snapshot of an empty page never touches other pages' objects or tracks.
        { "background of an empty page",
            { { "add", addObject }, { "track", addTrack }, { "front", [](CZelvaneDoc& d) { page(d, 1); } },
                { "bg A", [](CZelvaneDoc& d) { background(d, 0xA); } },
                { "disc", [](CZelvaneDoc& d) { page(d, 0); } }, { "move", moveObject },
                { "front", [](CZelvaneDoc& d) { page(d, 1); } },
                { "bg B", [](CZelvaneDoc& d) { background(d, 0xB); } } } },
        // Backgrounds on two pages.
        { "two pages",
            { { "bg A", [](CZelvaneDoc& d) { background(d, 0xA); } },
                { "front", [](CZelvaneDoc& d) { page(d, 1); } },
                { "bg B", [](CZelvaneDoc& d) { background(d, 0xB); } },
                { "bg C", [](CZelvaneDoc& d) { background(d, 0xC); } } } },
        // A background set while objects are selected goes with the document snapshot.
        { "background with a selection",
            { { "add", addObject }, { "select", selectFirst },
                { "bg A", [](CZelvaneDoc& d) { background(d, 0xA); } },
                { "bg B", [](CZelvaneDoc& d) { background(d, 0xB); } }, { "deselect", deselect },
                { "remove", removeBackground }, { "colour", colour } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkSequence(c.edits);
    }
}

TEST(Undo, ABackgroundOlderThanTheLimitStaysReachable)
{
    auto doc = newDocument();
    addObject(*doc);
    background(*doc, 0xA);
    for (int i = 0; i < 24; ++i)
        moveObject(*doc);
    background(*doc, 0xB);
    while (doc->Undo()) { }
    // Background A was set before the oldest point left; it is still the page's.
    auto* shape = dynamic_cast<CShape*>(doc->m_pages[0].m_pBackground);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->m_crFill, COLORREF(0xA));
}

TEST(Undo, ASuspendedManagerTakesNoCheckpoint)
{
    auto doc = newDocument();
    doc->m_nSuspend = 1;
    addObject(*doc);
    EXPECT_FALSE(doc->CanUndo());
}

namespace
{
CImage* firstPicture(CZelvaneDoc& doc)
{
    for (POSITION pos = doc.m_pages[doc.CurrentPageIndex()].m_objects.GetHeadPosition(); pos;)
        if (auto* image = dynamic_cast<CImage*>(
                static_cast<CBaseObject*>(doc.m_pages[doc.CurrentPageIndex()].m_objects.GetNext(pos))))
            return image;
    return nullptr;
}
} // namespace

TEST(Undo, SnapshotsSharePicturesAndAnEditedPictureKeepsItsOldStateInTheHistory)
{
    auto doc = newDocument();
    auto* image = new CImage(POINT { 0, 0 });
    ASSERT_TRUE(image->Create(400, 300, 24, IMAGE_FORMAT_BMP));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image->SetPixelColor(x, y, RGB(x % 256, y % 256, (x + y) % 256));
    doc->AddObject(image);
    doc->CheckPoint(CUndoManager::kDocument);
    for (int i = 0; i < 5; ++i)
        addObject(*doc);
    // No snapshot holds the picture's bytes: every one is a few hundred bytes, not 360 kB.
    for (POSITION pos = doc->m_undo.GetHeadPosition(); pos;)
        EXPECT_LT(static_cast<CUndoSnapshot*>(doc->m_undo.GetNext(pos))->m_pFile->GetLength(), 4096u);
    EXPECT_TRUE(image->SharesPixels());
    const BYTE* shared = image->GetBits();

    // An effect writes a copy; the history keeps the picture as it was.
    ASSERT_TRUE(image->Negative());
    doc->CheckPoint(CUndoManager::kDocument);
    EXPECT_NE(image->GetBits(), shared);
    EXPECT_EQ(image->GetPixelColor(10, 20).rgbRed, 255 - 10);

    ASSERT_TRUE(doc->Undo());
    CImage* before = firstPicture(*doc);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetBits(), shared); // taken back, not copied
    EXPECT_EQ(before->GetPixelColor(10, 20).rgbRed, 10);
    EXPECT_EQ(before->GetPixelColor(399, 299).rgbBlue, (399 + 299) % 256);
    ASSERT_TRUE(doc->Redo());
    ASSERT_NE(firstPicture(*doc), nullptr);
    EXPECT_EQ(firstPicture(*doc)->GetPixelColor(10, 20).rgbRed, 255 - 10);
    // Back twice more: the history's own pixels never changed.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(firstPicture(*doc)->GetPixelColor(10, 20).rgbRed, 10);
}

// A step whose state cannot be read back (an object beyond what a document may hold, put
// there past the editor's limits) fails; the document keeps the state it had, whole.
TEST(Undo, AStepThatCannotBeRebuiltLeavesTheDocumentAsItWas)
{
    auto doc = newDocument();
    doc->m_pages[0].m_objects.AddTail(picture(RGB(1, 0, 0)));
    doc->m_pages[1].m_objects.AddTail(picture(RGB(2, 0, 0)));
    doc->m_tracks.push_back(new CTrackInfo);
    doc->m_pages[2].m_crBackground = RGB(3, 4, 5);
    doc->CheckPoint(CUndoManager::kDocument);
    firstObject(*doc, 0)->m_x = 600000;
    doc->CheckPoint(CUndoManager::kDocument);
    firstObject(*doc, 0)->m_x = 700;
    doc->CheckPoint(CUndoManager::kDocument);

    auto failsKeepingAll = [&](bool forward) {
        const std::string before = describe(*doc);
        const INT_PTR undo = doc->m_undo.GetCount(), redo = doc->m_redo.GetCount();
        EXPECT_FALSE(forward ? doc->Redo() : doc->Undo());
        EXPECT_EQ(describe(*doc), before);
        EXPECT_EQ(doc->m_undo.GetCount(), undo);
        EXPECT_EQ(doc->m_redo.GetCount(), redo);
    };
    failsKeepingAll(false);
    EXPECT_EQ(firstObject(*doc, 0)->m_x, 700);

    // Below the bad point, the redo that would rebuild it fails the same way.
    doc->m_redo.AddHead(doc->m_undo.RemoveHead());
    doc->m_redo.AddHead(doc->m_undo.RemoveHead());
    doc->Restore(static_cast<CUndoSnapshot*>(doc->m_undo.GetHead()));
    ASSERT_EQ(firstObject(*doc, 0)->m_x, 0);
    failsKeepingAll(true);
    EXPECT_EQ(firstObject(*doc, 0)->m_x, 0);
}
