#include "core/base/image/AllocationGate.h"
#include "core/documents/DocumentTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace {

// Images are told apart by a version number in their first pixel: every
// operation writes the next one into the current image.
float Version(const TAImage& image)
{
    return image.Main->Data[0];
}

class UndoTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        doc = MakeDocument(4, 3);
    }

    void SetBound(int32_t bound) { GlobalOptions.Misc.UndoLevels64 = bound; }

    // An operation: undo level, then the image changes.
    void Operate()
    {
        doc->PrepareUndo();
        doc->Image->Main->Data[0] = static_cast<float>(++version);
    }

    // O operation, U undo toggle, 0..9 undo to that level, C preview then
    // cancel, D open and close a dialog without change, B lower the bound to
    // 3.
    void Run(const std::string& ops)
    {
        for (char op : ops) {
            switch (op) {
            case 'O':
                Operate();
                break;
            case 'U':
                doc->SwapUndo();
                break;
            case 'C':
                Operate();
                doc->RestoreUndoAndFree();
                break;
            case 'D':
                doc->PrepareUndo();
                doc->DiscardUndo();
                break;
            case 'B':
                SetBound(3);
                break;
            default:
                doc->UndoToLevel(op - '0');
                break;
            }
        }
    }

    std::vector<int> LevelVersions() const
    {
        std::vector<int> versions;
        for (int32_t i = 0; i < doc->UndoList.Count(); ++i)
            versions.push_back(static_cast<int>(Version(*doc->UndoList.Item(i))));
        return versions;
    }
    int RedoVersion() const { return doc->RedoImage ? static_cast<int>(Version(*doc->RedoImage)) : -1; }
    int CurrentVersion() const { return static_cast<int>(Version(*doc->Image)); }

    std::unique_ptr<TAstroDocument> doc;
    int version = 0;
};

struct TUndoCase
{
    int32_t Bound;
    const char* Ops;
    std::vector<int> Levels; // versions of the levels, newest first
    int Redo;                // version of the redo image, -1 for none
    int Current;
};

// The states of the undo store: (levels, redo, current image) after each
// sequence, under the bounds 1, 3, 5 and a bound lowered from 10 to 3.
const std::vector<TUndoCase> kUndoCases = {
    {5, "", {}, -1, 0},
    {5, "OOO", {2, 1, 0}, -1, 3},
    {5, "OOOU", {1, 0}, 3, 2},
    {5, "OOOUU", {2, 1, 0}, -1, 3},
    // An operation after an undo drops the redo state: undo then undoes it.
    {5, "OOOUOU", {1, 0}, 4, 2},
    {5, "OOOOOO", {5, 4, 3, 2, 1}, -1, 6},
    {5, "OOOOO3", {1, 0}, 5, 2},
    {5, "OO9", {}, 2, 0},
    {5, "OO9U", {0}, -1, 2},
    {5, "OO0", {1, 0}, -1, 2},
    {5, "OOC", {1, 0}, -1, 2},
    {5, "OOUC", {0}, -1, 1},
    {5, "OD", {0}, -1, 1},
    {5, "OOUD", {0}, -1, 1},
    {1, "O", {0}, -1, 1},
    {1, "OO", {1}, -1, 2},
    {1, "OOU", {}, 2, 1},
    {1, "OOUU", {1}, -1, 2},
    {1, "OOUOU", {}, 3, 1},
    {3, "OOOOO", {4, 3, 2}, -1, 5},
    {3, "OOOOOUOU", {3, 2}, 6, 4},
    {3, "OOOOO2", {2}, 5, 3},
    // Levels beyond a lowered bound stay; the level at index 2 is recycled.
    {10, "OOOOOOOOOOBO", {10, 9, 8, 6, 5, 4, 3, 2, 1, 0}, -1, 11},
    {10, "OOOOOOOOOOBOO", {11, 10, 9, 6, 5, 4, 3, 2, 1, 0}, -1, 12},
    {10, "OOOOOOOOOOB3", {6, 5, 4, 3, 2, 1, 0}, 10, 7},
    {10, "OOOOOOOOOOB3O", {7, 6, 5, 4, 3, 2, 1, 0}, -1, 11},
    // A dialog at the bound recycles the oldest level within it: closed
    // without OK it gives the image back, not that level.
    {5, "OOOOOC", {4, 3, 2, 1}, -1, 5},
    {5, "OOOOOD", {4, 3, 2, 1}, -1, 5},
    {5, "OOOOOCC", {4, 3, 2, 1}, -1, 5},
    {5, "OOOOOOC", {5, 4, 3, 2}, -1, 6},
    {1, "OC", {}, -1, 1},
    {10, "OOOOOOOOOOBC", {9, 8, 6, 5, 4, 3, 2, 1, 0}, -1, 10},
    {10, "OOOOOOOOOOBD", {9, 8, 6, 5, 4, 3, 2, 1, 0}, -1, 10},
};

TEST_F(UndoTest, OperationSequencesReachTheirStates)
{
    for (const TUndoCase& c : kUndoCases) {
        SCOPED_TRACE(std::string("bound ") + std::to_string(c.Bound) + " ops \"" + c.Ops + "\"");
        doc = MakeDocument(4, 3);
        version = 0;
        SetBound(c.Bound);
        Run(c.Ops);
        EXPECT_EQ(LevelVersions(), c.Levels);
        EXPECT_EQ(RedoVersion(), c.Redo);
        EXPECT_EQ(CurrentVersion(), c.Current);
        EXPECT_EQ(doc->CanUndo(), !c.Levels.empty() || c.Redo >= 0);
    }
}

TEST_F(UndoTest, TheBoundHoldsExactlyThatManyImages)
{
    // The levels and the redo image together, after any sequence, never
    // exceed the bound; at the bound the oldest level's image takes the copy.
    for (const int32_t bound : {1, 2, 5}) {
        SCOPED_TRACE(bound);
        doc = MakeDocument(4, 3);
        version = 0;
        SetBound(bound);
        for (const char* ops : {"OOOOOO", "C", "D", "U", "O", "UUO", "CO"}) {
            TAImage* oldest = doc->UndoList.Item(bound - 1);
            Run(ops);
            EXPECT_LE(doc->UndoLevelCount() + (doc->RedoImage ? 1 : 0), bound) << ops;
            if (ops[0] == 'O' && oldest != nullptr) {
                EXPECT_EQ(doc->UndoList.Item(0), oldest) << ops;
            }
        }
    }
}

TEST_F(UndoTest, RedoImageBecomesTheNewLevelsContainer)
{
    Run("OOU");
    TAImage* redo = doc->RedoImage.get();
    Operate();
    EXPECT_EQ(doc->UndoList.Newest(), redo);
    EXPECT_EQ(doc->RedoImage, nullptr);
}

TEST_F(UndoTest, LevelsShareTheImagesSerial)
{
    const int32_t serial = doc->Image->Serial;
    Run("OOU");
    for (int32_t i = 0; i < doc->UndoList.Count(); ++i)
        EXPECT_EQ(doc->UndoList.Item(i)->Serial, serial);
    EXPECT_EQ(doc->RedoImage->Mask.Serial(), serial);
}

// Out of memory while preparing undo leaves levels, redo image and current
// image as they were, whichever container was chosen.
TEST_F(UndoTest, RefusedAllocationLeavesTheUndoStateUnchanged)
{
    struct TCase
    {
        int32_t Bound;
        const char* Ops;
        bool ResizeCurrent; // so that the reused container does not fit
    };
    const TCase cases[] = {{5, "OO", false}, {5, "OOU", true}, {1, "OO", true}, {3, "OOOOO", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Ops) + " bound " + std::to_string(c.Bound));
        doc = MakeDocument(4, 3);
        version = 0;
        SetBound(c.Bound);
        Run(c.Ops);
        if (c.ResizeCurrent) {
            const float v = Version(*doc->Image);
            doc->Image->Resize(6, 5, false);
            doc->Image->Fill(0.0f);
            doc->Image->Main->Data[0] = v;
        }
        const std::vector<int> levels = LevelVersions();
        const int redo = RedoVersion();
        const TAImage* current = doc->Image.get();
        {
            AllocationGate refuseAll(0, 0);
            EXPECT_THROW(doc->PrepareUndo(), EOrvetica);
        }
        EXPECT_EQ(LevelVersions(), levels);
        EXPECT_EQ(RedoVersion(), redo);
        EXPECT_EQ(doc->Image.get(), current);
        // The image stays usable: the next operation prepares its level.
        Operate();
        EXPECT_EQ(doc->UndoList.Newest()->Width(), doc->Width());
    }
}

TEST_F(UndoTest, ReusedContainerNeedsNoNewStorage)
{
    SetBound(1);
    Run("OO");
    AllocationGate refuseAll(0, 0);
    EXPECT_NO_THROW(Operate());
    EXPECT_EQ(LevelVersions(), std::vector<int>{2});
}

TEST_F(UndoTest, BoundBelowOneCountsAsOne)
{
    SetBound(0);
    EXPECT_EQ(GlobalOptions.Misc.UndoLevels(), 1);
    Run("OO");
    EXPECT_EQ(LevelVersions(), std::vector<int>{1});
    SetBound(40);
    EXPECT_EQ(GlobalOptions.Misc.UndoLevels(), 10);
}

TEST_F(UndoTest, LevelMadeWithoutMaskCarriesNone)
{
    SetBound(1);
    doc->Image->Mask.Allocate();
    doc->Image->Mask.Fill(TAMask::kFull);
    Operate();
    ASSERT_TRUE(doc->UndoList.Newest()->HasActiveMask());
    doc->Image->Mask.FreeData();
    // The container is reused in place: its old mask must not survive.
    Operate();
    EXPECT_FALSE(doc->UndoList.Newest()->HasActiveMask());
    Run("C");
    EXPECT_FALSE(doc->Image->HasActiveMask());
}

TEST_F(UndoTest, ActiveMaskTravelsWithTheLevel)
{
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(1, 1, 1234);
    Operate();
    const TAImage& level = *doc->UndoList.Newest();
    ASSERT_TRUE(level.HasActiveMask());
    EXPECT_EQ(level.Mask.GetValue(1, 1), 1234);
}

TEST_F(UndoTest, UndoDropsAMaskTheUserRemoved)
{
    doc->Image->Mask.Allocate();
    Operate();
    doc->Image->Mask.FreeData();
    doc->SwapUndo();
    EXPECT_FALSE(doc->Image->HasActiveMask());
}

TEST_F(UndoTest, ErrorsLeaveTheDocumentUnchanged)
{
    EXPECT_THROW(
        {
            try {
                doc->GetUndoImage();
            } catch (const EOrvetica& e) {
                EXPECT_STREQ(e.what(), "Undo TempUndoImage");
                throw;
            }
        },
        EOrvetica);
    try {
        doc->RestoreUndoAndFree();
        ADD_FAILURE();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Undo restore and free: NIL");
    }
    Run("OOU");
    try {
        doc->RestoreUndoAndFree();
        ADD_FAILURE();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Undo restore and free: SwapImage");
    }
    EXPECT_EQ(LevelVersions(), std::vector<int>{0});
    EXPECT_EQ(RedoVersion(), 2);
    EXPECT_EQ(CurrentVersion(), 1);
}

TEST_F(UndoTest, HistoryOfLevels)
{
    Run("OOO");
    EXPECT_EQ(doc->GetHistoryOfLevel(0), &doc->Image->History);
    EXPECT_EQ(doc->GetHistoryOfLevel(1), &doc->UndoList.Item(0)->History);
    EXPECT_EQ(doc->GetHistoryOfLevel(2), &doc->UndoList.Item(1)->History);
    EXPECT_EQ(doc->GetHistoryOfLevel(3), nullptr);
    EXPECT_EQ(doc->GetHistoryOfLevel(-1), nullptr);
}

TEST_F(UndoTest, SizeAndFormatOfTheUndoImage)
{
    EXPECT_FALSE(doc->UndoSameSize());
    EXPECT_FALSE(doc->UndoCompatible());
    Operate();
    EXPECT_TRUE(doc->UndoSameSize());
    EXPECT_TRUE(doc->UndoCompatible());
    doc->Image->Resize(5, 5, true);
    EXPECT_FALSE(doc->UndoSameSize());
    EXPECT_FALSE(doc->UndoCompatible());
}

TEST_F(UndoTest, AnnotationsFollowAGeometricChangeBackAndForth)
{
    auto mark = std::make_unique<TAnnotation>();
    mark->Text = "unscaled";
    doc->Annotations->Add(std::move(mark));
    doc->PrepareUndo();
    doc->BackupAnnotations();
    doc->Annotations->Items[0]->Text = "scaled";
    doc->Image->Resize(8, 6, false);
    doc->SwapUndo();
    EXPECT_EQ(doc->Annotations->Items[0]->Text, "unscaled");
    doc->SwapUndo();
    EXPECT_EQ(doc->Annotations->Items[0]->Text, "scaled");
    // Without a change of shape the annotations stay.
    doc->Annotations->Items[0]->Text = "kept";
    Operate();
    doc->BackupAnnotations();
    doc->SwapUndo();
    EXPECT_EQ(doc->Annotations->Items[0]->Text, "kept");
}

TEST_F(UndoTest, ShowUndoImageShowsTheLevelOnceAndChangesNothing)
{
    TFakeZoom zoom("Zoom");
    Operate();
    const TAImage* current = doc->Image.get();
    const TAImage* level = doc->UndoList.Newest();
    doc->ShowUndoImage();
    EXPECT_EQ(zoom.SeenImages, std::vector<const TAImage*>{level});
    EXPECT_EQ(doc->Image.get(), current);
    EXPECT_EQ(doc->UndoList.Newest(), level);
    EXPECT_EQ(doc->RedoImage, nullptr);

    zoom.SeenImages.clear();
    doc->Image->Resize(7, 7, false);
    doc->ShowUndoImage();
    EXPECT_TRUE(zoom.SeenImages.empty());
}

TEST_F(UndoTest, PreviewImageLeavesTheImageToItsOwner)
{
    TFakeZoom zoom("Zoom");
    TAImage preview;
    const TAImage* current = doc->Image.get();
    doc->PreviewImage(preview);
    EXPECT_EQ(zoom.SeenImages, std::vector<const TAImage*>{&preview});
    EXPECT_EQ(doc->Image.get(), current);
}

TEST_F(UndoTest, MaskDrawnDuringAPreviewReachesTheLevel)
{
    Operate();
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(2, 1, 999);
    doc->CopyMaskToUndo();
    EXPECT_EQ(doc->UndoList.Newest()->Mask.GetValue(2, 1), 999);
    // The preview fails: the pixels of the level come back, the level stays.
    doc->Image->Main->Data[5] = 77.0f;
    doc->RestoreFromUndo();
    EXPECT_EQ(doc->Image->Main->Data[5], 0.0f);
    EXPECT_EQ(doc->UndoLevelCount(), 1);
}

} // namespace
} // namespace ov::test
