/*
 * Runs the image commands of the global OVMasterImage on small generated documents and checks the
 * size, undo level, history entry and prompts that come out. Fake dialogs, scripted prompt answers
 * and recorded message boxes take the place of the user. The broad test is a table: each row goes
 * through Run, which opens a source, fills it, calls the command and condenses the effect into a
 * TOutcome to compare with the row. The later tests look at one command more closely, down to
 * pixels, header values, annotations and message texts. Fake border and polar forms keep their
 * answers in static members, so SetUp has to restore the results before every test.
 */
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Sentinels.h"
#include "base/history/THistoryItem.h"
#include "base/history/THistoryList.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/InstalledForm.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/IFormBorder.h"
#include "dialogs/IFormFlip.h"
#include "dialogs/IFormRecPol.h"
#include "dialogs/IFormResample.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/forms/IFormFindStars.h"
#include "imaging/Binning.h"
#include "imaging/RotoTranScale.h"
#include "ui/CommandHelpContexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test {

namespace geometry_commands {

// Result is an ordinary member here, so a test can reach it only through the form instance, as the
// Setup callback of TInstalledFakeForm does in the cancel test.
class TFakeFlip : public IFormFlip
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TFlipParams Choice;
    void SetAvailability(bool mask, bool astrometry, bool stars) override
    {
        Choice.SetAvailability(mask, astrometry, stars);
    }
    vcl::TModalResult ShowModal() override { return Result; }
    const TFlipParams& Parameters() const override { return Choice; }
};

// SetImageSize and SetParameterMode do nothing, so Params holds just what a test or SetParameters
// put there. The six-number form is converted by the same GetResizeParameters and
// SetResizeParameters helpers in both directions.
class TFakeResample : public IFormResample
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TResizeParams Params;
    bool Duplicate = false;
    void SetImageSize(int32_t, int32_t, int32_t) override {}
    void SetParameterMode() override {}
    vcl::TModalResult ShowModal() override { return Result; }
    const TResizeParams& Parameters() const override { return Params; }
    bool GetDuplicate() const override { return Duplicate; }
    std::array<double, 6> GetParameters() override { return GetResizeParameters(Params); }
    void SetParameters(const std::array<double, 6>& values) override { SetResizeParameters(Params, values); }
};

// The static members let a test set the answer without holding the form, and change it between two
// runs, as the border test does with Method. They outlive a test: SetUp restores Result but not
// Borders, so a test that accepts the dialog must fill Borders itself.
class TFakeBorder : public IFormBorder
{
public:
    inline static vcl::TModalResult Result = vcl::mrOk;
    inline static TBorderParams Borders;
    vcl::TModalResult Execute(TAstroDocument*) override { return Result; }
    TBorderParams GetBorders() const override { return Borders; }
    std::array<double, 6> GetParameters() const override { return GetBorderParameters(Borders); }
    void SetParameters(const std::array<double, 6>&) override {}
};

// Static for the same reason as in TFakeBorder. SetUp restores Result but leaves Params alone, so
// whoever accepts this dialog sets Params first.
class TFakeRecPol : public IFormRecPol
{
public:
    inline static vcl::TModalResult Result = vcl::mrOk;
    inline static TPolarParams Params;
    void SetDocument(TAstroDocument&) override {}
    vcl::TModalResult ShowModal() override { return Result; }
    TPolarParams GetParameters() const override { return Params; }
};

// What a command did to the document it ran on and to the documents it made.
struct TOutcome
{
    bool MadeNew = false;
    int32_t Width = 0;
    int32_t Height = 0;
    // Counted on the source even when the result is a new document, which is how the table shows
    // that a command writing into a new document left no undo level behind.
    int32_t SourceUndoLevels = 0;
    // Stays -1 when the command added no history entry, which is what the rows for refused
    // commands expect.
    int32_t HistoryCode = -1;
    std::vector<double> Params;
};

class GeometryCommands : public CommandTest
{
protected:
    // A test that ends with the static results at mrCancel would otherwise cancel the dialogs of
    // the next test run in the same process.
    void SetUp() override
    {
        CommandTest::SetUp();
        TFakeBorder::Result = vcl::mrOk;
        TFakeRecPol::Result = vcl::mrOk;
    }

    size_t DocumentCount() const { return windows.Windows.size(); }
    // Relies on new windows being added at the end of the list, and needs at least one window to
    // exist.
    TAstroDocument* Newest() const { return windows.Windows.back()->Document; }

    // Runs Command on a new W x H document (a gradient, so that misplaced
    // pixels show) and reports what happened.
    TOutcome Run(int32_t w, int32_t h, const std::function<void(TAstroDocument&)>& command)
    {
        TAstroDocument* source = Open(w, h, 0.0f);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                source->Image->Main->SetPixel(x, y, static_cast<float>(x + 1000 * y));
        // Both counts are taken after the source is open and filled, so that only what the command
        // itself adds makes a difference.
        const size_t before = DocumentCount();
        const int32_t itemsBefore = source->History().Count();
        command(*source);
        TOutcome out;
        out.MadeNew = DocumentCount() > before;
        // Size and history are read from the new document if there is one, otherwise from the
        // source that was changed in place.
        const TAstroDocument& result = out.MadeNew ? *Newest() : *source;
        out.Width = result.Width();
        out.Height = result.Height();
        out.SourceUndoLevels = source->UndoLevelCount();
        const THistoryList& history = result.History();
        // A new document starts from zero, so any entry in it counts. The source must have more
        // entries than before the command, or an older entry would be taken for this command's
        // own.
        if (history.Count() > (out.MadeNew ? 0 : itemsBefore)) {
            const THistoryItem& item = *history.GetItem(history.Count() - 1);
            // Filters report their own number and other kinds report 900 plus the kind, which
            // keeps the two apart in one field: the FFT row expects 919, an entry of kind 19.
            out.HistoryCode = item.Kind == kHistoryKindFilter ? item.FilterKind : 900 + item.Kind;
            // Slots left at kUnsetParam are skipped, so a row lists just the values that were set.
            // A value after an unset slot moves up, so positions here need not match the positions
            // in the entry.
            for (double p : item.Params)
                if (p != kUnsetParam) out.Params.push_back(p);
        }
        return out;
    }

    // Records the setup of the prompts that commands open and hands out the queued Answers. An
    // empty queue acts as a user who cancels.
    TScriptedAskPrompts prompts;
};

// One line of the table: the size of the source, the prompt answers and the command first, then
// the values that the TOutcome must show. The rows are filled by position, so a new field in the
// middle would shift the values of every row.
struct TGeometryRow
{
    std::string Name;
    int32_t W = 0;
    int32_t H = 0;
    std::vector<TScriptedAskPrompts::TAnswer> Answers;
    std::function<void(TAstroDocument&)> Command;
    bool MadeNew = false;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t UndoLevels = 0;
    int32_t Code = -1;
    std::vector<double> Params;
};

// The expected size comes from the same bounding box function for width and height, so the rows
// need no rounded trigonometry of their own.
int32_t RotatedWidth(int32_t w, int32_t h, double angle)
{
    int32_t nw = 0;
    int32_t nh = 0;
    RotatedBoundingSize(w, h, angle, nw, nh);
    return nw;
}

int32_t RotatedHeight(int32_t w, int32_t h, double angle)
{
    int32_t nw = 0;
    int32_t nh = 0;
    RotatedBoundingSize(w, h, angle, nw, nh);
    return nh;
}

// Looks the global pointer up at each call, so the lambdas in the tables need no capture and the
// object has to exist when they run, not when the tables are built.
TOVMasterImage& Commands()
{
    return *OVMasterImage;
}

} // namespace geometry_commands

using namespace geometry_commands;

// Covers commands that change the source (one undo level on it), commands that make a new document
// (none on the source) and calls that are refused or have nothing to do (old size, no undo level,
// code -1). A new command fits in as one more row.
TEST_F(GeometryCommands, EachCommandDeliversItsSizeUndoAndHistory)
{
    const auto ok = TScriptedAskPrompts::Ok;
    // Passed in place of a number, this makes the command prompt. Bin(12, ...) gives its number
    // directly, so that row queues no answer.
    const int32_t ask = TOVMasterImage::kAskValue;
    // A rotation by 30 is recorded as -30. Binning divides the size and drops the remainder: 99 x
    // 60 by 1.5 gives 66 x 40, and a factor of 12 is limited to 8, so 99 / 8 = 12.375 gives 12 and
    // 60 / 8 = 7.5 gives 7. The FFT turns 101 rows into 102. Polar to rect gives a square of twice
    // the radius: 10 gives 20 x 20, while 1 is too small and is replaced by the height 30, giving
    // 60 x 60.
    const std::vector<TGeometryRow> rows = {
        {"rotate 30 in place",
         100,
         50,
         {ok({30})},
         [](TAstroDocument& d) { Commands().Rotate(&d, false); },
         false,
         RotatedWidth(100, 50, 30),
         RotatedHeight(100, 50, 30),
         1,
         81,
         {-30}},
        {"rotate 30 into new",
         100,
         50,
         {ok({30})},
         [](TAstroDocument& d) { Commands().Rotate(&d, true); },
         true,
         RotatedWidth(100, 50, 30),
         RotatedHeight(100, 50, 30),
         0,
         81,
         {-30}},
        {"rotate 0 ends",
         100,
         50,
         {ok({0})},
         [](TAstroDocument& d) { Commands().Rotate(&d, false); },
         false,
         100,
         50,
         0,
         -1,
         {}},
        {"rotate 180",
         10,
         6,
         {},
         [](TAstroDocument& d) { Commands().Rotate180(&d); },
         false,
         10,
         6,
         1,
         81,
         {180}},
        {"bin 1.5 average",
         99,
         60,
         {ok({1.5, 1})},
         [ask](TAstroDocument& d) { Commands().Bin(ask, &d, false, true); },
         false,
         66,
         40,
         1,
         74,
         {1.5, 1}},
        {"bin 3 sum into new",
         99,
         60,
         {ok({3, 0})},
         [ask](TAstroDocument& d) { Commands().Bin(ask, &d, true, true); },
         true,
         33,
         20,
         0,
         74,
         {3, 0}},
        {"bin clamps to 8",
         99,
         60,
         {},
         [](TAstroDocument& d) { Commands().Bin(12, &d, false, true); },
         false,
         12,
         7,
         1,
         74,
         {8, 1}},
        {"crop 10 10 109 59",
         200,
         100,
         {},
         [](TAstroDocument& d) { Commands().CropToRect(10, 10, 109, 59, &d, false); },
         false,
         100,
         50,
         1,
         75,
         {10, 10, 109, 59}},
        {"crop into new",
         200,
         100,
         {},
         [](TAstroDocument& d) { Commands().CropToRect(10, 10, 109, 59, &d, true); },
         true,
         100,
         50,
         0,
         75,
         {10, 10, 109, 59}},
        {"crop turned over refused",
         200,
         100,
         {},
         [](TAstroDocument& d) { Commands().CropToRect(50, 10, 20, 59, &d, true); },
         false,
         200,
         100,
         0,
         -1,
         {}},
        {"crop about the one point",
         400,
         300,
         {ok({20, 10})},
         [ask](TAstroDocument& d) {
             // With one point selected the prompt asks for a size, and the crop is laid around the
             // point: 20 x 10 about (100, 50) starts at 100 - 10 = 90 and 50 - 5 = 45. Both
             // corners are included, so it ends at 90 + 19 = 109 and 45 + 9 = 54, the four numbers
             // recorded in the history.
             d.SelectPointAt(100, 50);
             Commands().CropToRect(ask, ask, ask, ask, &d, false);
         },
         false,
         20,
         10,
         1,
         75,
         {90, 45, 109, 54}},
        {"quarter turn left",
         100,
         50,
         {},
         [](TAstroDocument&) { Commands().Rotate90(true, false); },
         false,
         50,
         100,
         1,
         81,
         {90}},
        {"quarter turn right into new",
         100,
         50,
         {},
         [](TAstroDocument&) { Commands().Rotate90(false, true); },
         true,
         50,
         100,
         0,
         81,
         {-90}},
        {"fft", 100, 101, {}, [](TAstroDocument& d) { Commands().FFT(&d); }, true, 100, 102, 0, 919, {}},
        {"inverse fft of two rows refused",
         100,
         2,
         {},
         [](TAstroDocument& d) { Commands().InverseFFT(&d); },
         false,
         100,
         2,
         0,
         -1,
         {}},
        {"polar to rect",
         40,
         30,
         {ok({10})},
         [](TAstroDocument& d) { Commands().PolarToRect(&d); },
         true,
         20,
         20,
         0,
         94,
         {10}},
        {"polar to rect below 2 takes the height",
         40,
         30,
         {ok({1})},
         [](TAstroDocument& d) { Commands().PolarToRect(&d); },
         true,
         60,
         60,
         0,
         94,
         {30}},
        {"rect to polar",
         40,
         30,
         {},
         [](TAstroDocument& d) {
             // The third value is left at 0 and comes back in the history as 20, which is also the
             // height of the result.
             TFakeRecPol::Params = {20, 15, 0, 0.5};
             // Installed inside the lambda, so the fake form exists just while this row's command
             // runs.
             TInstalledFakeForm<IFormRecPol, TFakeRecPol> form;
             Commands().RectToPolar(&d);
         },
         true,
         180,
         20,
         0,
         95,
         {20, 15, 20, 0.5}},
        {"normalize",
         10,
         6,
         {},
         [](TAstroDocument& d) {
             // The display range set here turns up again in the recorded parameters, after the
             // target value: 1000, then 0 and 65535.
             d.SetDisplayRange(0.0f, 65535.0f, 0);
             Commands().Normalize(1000, &d);
         },
         false,
         10,
         6,
         1,
         102,
         {1000, 0, 65535, 0, 0}},
        {"format colour",
         10,
         6,
         {},
         [](TAstroDocument& d) { Commands().ConvertFormat(84, &d); },
         false,
         10,
         6,
         1,
         84,
         {}},
        {"format colour of a colour image refused",
         10,
         6,
         {},
         [](TAstroDocument& d) {
             // Set directly on the image rather than by a command, so it adds no undo level or
             // history entry that could hide the refusal.
             d.Image->SetColor(true);
             Commands().ConvertFormat(84, &d);
         },
         false,
         10,
         6,
         0,
         -1,
         {}},
        {"format integer of an integer image refused",
         10,
         6,
         {},
         [](TAstroDocument& d) { Commands().ConvertFormat(83, &d); },
         false,
         10,
         6,
         0,
         -1,
         {}},
    };
    for (const TGeometryRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Assigning replaces the whole queue, so an answer that an earlier row left unused cannot
        // reach this one.
        prompts.Answers.assign(row.Answers.begin(), row.Answers.end());
        // Documents of earlier rows stay open, which is why Run compares counts instead of
        // expecting fixed ones. The quarter turn rows pass no document to the command and so
        // depend on it picking the one that Run opened last.
        const TOutcome out = Run(row.W, row.H, row.Command);
        EXPECT_EQ(out.MadeNew, row.MadeNew);
        EXPECT_EQ(out.Width, row.Width);
        EXPECT_EQ(out.Height, row.Height);
        EXPECT_EQ(out.SourceUndoLevels, row.UndoLevels);
        EXPECT_EQ(out.HistoryCode, row.Code);
        EXPECT_EQ(out.Params, row.Params);
    }
}

// No answers are queued, because just the setup of each prompt matters here. The document is
// unchanged after the first prompt and can serve for the second.
TEST_F(GeometryCommands, PromptsCarryTheirTextsAndRememberOnlyWhereAsked)
{
    TAstroDocument* document = Open(100, 50);
    // The line goes from x = 10 to 0 and from y = 10 to 20. With the sign kept, its angle would be
    // 135° or -45°, so this direction tells the unsigned reading apart from the signed one.
    document->SelectLine({10, 10}, {0, 20});
    Commands().Rotate(document, false);
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, " Angle ?");
    EXPECT_EQ(prompts.OneSetups[0].Label, "°");
    // The line's angle with its horizontal extent taken unsigned: 45°.
    EXPECT_DOUBLE_EQ(prompts.OneSetups[0].Start, 45.0);
    EXPECT_FALSE(prompts.OneSetups[0].Remember);
    EXPECT_TRUE(prompts.OneSetups[0].Context.empty());

    Commands().Bin(TOVMasterImage::kAskValue, document, false, true);
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    EXPECT_EQ(prompts.TwoSetups[0].Caption, "Binning ?");
    // The last argument of Bin sets the starting tick, but the answer decides: the row for the sum
    // in the table passes true, answers {3, 0} and gets 0 recorded.
    EXPECT_TRUE(prompts.TwoSetups[0].CheckBox);
    EXPECT_EQ(prompts.TwoSetups[0].CheckBoxCaption, "Average");
}

// Each prompt shows the help button of its menu command: a command that is
// an image operation has that operation's help, the growth curve its own.
// The prompts once carried no help at all.
TEST_F(GeometryCommands, PromptsCarryTheHelpOfTheirMenuCommand)
{
    const int32_t ask = TOVMasterImage::kAskValue;
    const struct
    {
        const char* Name;
        std::function<void(TAstroDocument&)> Command;
        int32_t HelpContext;
    } rows[] = {
        // First, while the other image is the only one to coregister onto.
        {"coregister", [](TAstroDocument& d) { Commands().Coregister(&d); }, OperationHelpContext(104)},
        {"rotate", [](TAstroDocument& d) { Commands().Rotate(&d, false); }, OperationHelpContext(81)},
        {"bin", [ask](TAstroDocument& d) { Commands().Bin(ask, &d, false, true); }, OperationHelpContext(74)},
        {"polar to rect", [](TAstroDocument& d) { Commands().PolarToRect(&d); }, OperationHelpContext(94)},
        {"normalize", [ask](TAstroDocument& d) { Commands().Normalize(ask, &d); }, OperationHelpContext(102)},
        {"growth curve",
         [ask](TAstroDocument& d) {
             // The growth curve needs a star in the list to get as far as its prompt.
             d.Stars.AddPixelStar(5, 5, 6, 2, 8, 0);
             Commands().GrowthCurve(ask, &d);
         },
         kGrowthCurveHelpContext},
    };
    // Gives the coregister row a second image. It has to be open before the loop, whose first row
    // opens just the image to be moved.
    Open(40, 30);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        prompts.OneSetups.clear();
        prompts.TwoSetups.clear();
        // A new document for each row keeps the selection, stars and size left by one command away
        // from the next.
        row.Command(*Open(40, 30));
        // Exactly one prompt of either kind must have opened. This also makes the choice below
        // valid, since one of the two lists is then known to hold an entry.
        ASSERT_EQ(prompts.OneSetups.size() + prompts.TwoSetups.size(), 1u);
        EXPECT_EQ(prompts.OneSetups.empty() ? prompts.TwoSetups[0].HelpContext
                                            : prompts.OneSetups[0].HelpContext,
                  row.HelpContext);
        // The comparison above would also pass if both sides were 0, that is, if neither the
        // prompt nor the command had any help.
        EXPECT_GT(row.HelpContext, 0);
    }
}

// Adding up blocks of 3 x 3 pixels of value 10 gives 90 per pixel, nine times as much. The upper
// display limit must grow by the same factor, from 100 to 900, for the image to look the same,
// while the pixel size grows with the side of the block, 5 x 3 = 15.
TEST_F(GeometryCommands, BinningWithoutAverageKeepsTheLookAndScalesThePixelSize)
{
    TAstroDocument* document = Open(30, 30, 10.0f);
    document->SetDisplayRange(0.0f, 100.0f, 0);
    document->Image->SetHeaderFormat32();
    document->Image->Header.SetFloat("XPIXSZ", 5.0, true);
    document->Image->Header.SetFloat("YPIXSZ", 5.0, true);
    OVMasterImage->Bin(3, document, false, false);
    EXPECT_EQ(document->Width(), 10);
    EXPECT_FLOAT_EQ(document->Image->Main->GetPixel(4, 4), 90.0f);
    EXPECT_FLOAT_EQ(document->DisplayHigh(), 900.0f);
    bool found = false;
    EXPECT_DOUBLE_EQ(document->Image->Header.GetFloat("XPIXSZ", found), 15.0);
}

// The crop keeps x from 10 to 109, so the mark at (50, 30) moves to x = 50 - 10 = 40 and the one
// at (190, 90) falls outside and is dropped.
TEST_F(GeometryCommands, CropMovesAnnotationsAndDropsThoseOutside)
{
    TAstroDocument* document = Open(200, 100);
    document->Annotations->AddCircleMark(50, 30, 2, 0, 1);
    document->Annotations->AddCircleMark(190, 90, 2, 0, 1);
    OVMasterImage->CropToRect(10, 10, 109, 59, document, false);
    ASSERT_EQ(document->Annotations->Count(), 1);
    // First puts the cursor before the first annotation and Next steps onto it, so Current may be
    // used only after Next has returned true.
    document->Annotations->First();
    ASSERT_TRUE(document->Annotations->Next());
    // The mark is stored as a rectangle, so its centre is the mean of the two x values.
    EXPECT_EQ((document->Annotations->Current()->Rect.x1 + document->Annotations->Current()->Rect.x2) / 2,
              40);
    // One undo brings back the image and its size.
    OVMasterImage->Undo(document);
    EXPECT_EQ(document->Width(), 200);
}

TEST_F(GeometryCommands, ACancelledPromptOrDialogChangesNothing)
{
    TInstalledFakeForm<IFormFlip, TFakeFlip> flip;
    // The result of this form is a member of the instance, so it is set through Setup, whereas the
    // border and polar forms below take theirs from the static member.
    flip.Setup = [](TFakeFlip& f) { f.Result = vcl::mrCancel; };
    TInstalledFakeForm<IFormResample, TFakeResample> resample;
    resample.Setup = [](TFakeResample& f) { f.Result = vcl::mrCancel; };
    TInstalledFakeForm<IFormBorder, TFakeBorder> border;
    TFakeBorder::Result = vcl::mrCancel;
    TInstalledFakeForm<IFormRecPol, TFakeRecPol> polar;
    TFakeRecPol::Result = vcl::mrCancel;
    const int32_t ask = TOVMasterImage::kAskValue;
    const std::vector<std::pair<std::string, std::function<void(TAstroDocument&)>>> commands = {
        {"rotate", [](TAstroDocument& d) { Commands().Rotate(&d, false); }},
        {"bin", [ask](TAstroDocument& d) { Commands().Bin(ask, &d, false, true); }},
        {"crop",
         [ask](TAstroDocument& d) {
             // The selected point brings the crop to the prompt for its size, the step that is to
             // be cancelled here.
             d.SelectPointAt(5, 5);
             Commands().CropToRect(ask, ask, ask, ask, &d, false);
         }},
        {"normalize", [ask](TAstroDocument& d) { Commands().Normalize(ask, &d); }},
        {"polar to rect", [](TAstroDocument& d) { Commands().PolarToRect(&d); }},
        {"rect to polar", [](TAstroDocument& d) { Commands().RectToPolar(&d); }},
        {"flip", [](TAstroDocument& d) { Commands().Flip(&d); }},
        {"resize", [](TAstroDocument& d) { Commands().Resample(&d); }},
        {"border", [](TAstroDocument& d) { Commands().Border(&d); }},
        {"x profile", [ask](TAstroDocument& d) { Commands().XProfile(ask, &d); }},
        {"growth curve",
         [ask](TAstroDocument& d) {
             d.Stars.AddPixelStar(5, 5, 6, 2, 8, 0);
             Commands().GrowthCurve(ask, &d);
         }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // With no answer queued, each prompt counts as cancelled.
        prompts.Answers.clear();
        TAstroDocument* document = Open(40, 30, 3.0f);
        const size_t before = DocumentCount();
        command(*document);
        // A command that duplicates the document, stores an undo level or marks a change before
        // the user has confirmed would fail one of these checks.
        EXPECT_EQ(DocumentCount(), before);
        EXPECT_EQ(document->UndoLevelCount(), 0);
        EXPECT_EQ(document->History().Count(), 0);
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(document->Width(), 40);
    }
}

TEST_F(GeometryCommands, SizesBeyondTheLimitShowTheResizeBoxAndChangeNothing)
{
    // 30000 x 1000 turned by 3° needs a bounding box wider than 30000.
    TAstroDocument* document = Open(30000, 1000, 1.0f);
    // At 3° the box is about 30000 x 0.99863 + 1000 x 0.05234 = 29959 + 52 = 30011 wide, just over
    // the limit.
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({3}));
    EXPECT_EQ(OVMasterImage->Rotate(document, false), nullptr);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Resize");
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(document->Width(), 30000);
}

// Applies the same four margins with three methods in turn to one document, so each step starts
// from the result of the step before and their order matters.
TEST_F(GeometryCommands, BorderAddsCutsAndFillsMargins)
{
    TInstalledFakeForm<IFormBorder, TFakeBorder> border;
    // Adding gives 10 + 3 + 4 = 17 columns and 10 + 1 + 2 = 13 rows. The mark at x = 5 moves by
    // the left margin to 8.
    TFakeBorder::Borders = {
        .Top = 1, .Bottom = 2, .Left = 3, .Right = 4, .Method = kBorderAdd, .FillValue = 0};
    TAstroDocument* document = Open(10, 10, 5.0f);
    document->Annotations->AddCircleMark(5, 5, 1, 0, 1);
    OVMasterImage->Border(document);
    EXPECT_EQ(document->Width(), 17);
    EXPECT_EQ(document->Height(), 13);
    // The old pixel (0, 0) now lies at (left, bottom).
    EXPECT_FLOAT_EQ(document->Image->Main->GetPixel(3, 2), 5.0f);
    document->Annotations->First();
    ASSERT_TRUE(document->Annotations->Next());
    EXPECT_EQ((document->Annotations->Current()->Rect.x1 + document->Annotations->Current()->Rect.x2) / 2, 8);

    // The margins are unchanged, so cutting takes off exactly what was added and leads back to 10
    // x 10.
    TFakeBorder::Borders.Method = kBorderCut;
    OVMasterImage->Border(document);
    EXPECT_EQ(document->Width(), 10);
    EXPECT_EQ(document->Height(), 10);

    // Overwriting keeps the size and fills the margins with 7. Columns 3 to 5 and rows 2 to 8 stay
    // free, so (0, 0) becomes 7 and (5, 5) keeps its 5.
    TFakeBorder::Borders.Method = kBorderOverwrite;
    TFakeBorder::Borders.FillValue = 7;
    OVMasterImage->Border(document);
    EXPECT_EQ(document->Width(), 10);
    EXPECT_FLOAT_EQ(document->Image->Main->GetPixel(0, 0), 7.0f);
    EXPECT_FLOAT_EQ(document->Image->Main->GetPixel(5, 5), 5.0f);
    // Three border commands have been recorded by now, and the last entry belongs to the
    // overwrite.
    const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
    EXPECT_EQ(item.FilterKind, 96);
    EXPECT_EQ(item.Params[4], 3.0);
}

// The 11 rows give a spectrum of 12, and the way back gives 10: an odd last row is lost, and the
// spectrum is two rows higher than the image it stands for. Only the first 10 rows can therefore
// be compared with the source.
TEST_F(GeometryCommands, TheSpectrumRoundTripsAndTheInverseLeavesNoUndoLevel)
{
    TAstroDocument* image = Open(16, 11, 0.0f);
    // Gives values from 0 to 10 that change along both axes, so swapped or shifted rows and
    // columns would show up in the comparison at the end.
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 16; ++x)
            image->Image->Main->SetPixel(x, y, static_cast<float>((x * 7 + y * 3) % 11));
    TAstroDocument* spectrum = OVMasterImage->FFT(image);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->Height(), 12);
    EXPECT_TRUE(spectrum->IsRealValued());
    // Keeps one row of the spectrum to show that the inverse leaves its input as it was. That
    // comparison is exact, while the image that went through both transforms is allowed a rounding
    // error of 1e-3.
    std::vector<float> before;
    for (int32_t x = 0; x < 16; ++x)
        before.push_back(spectrum->Image->Main->GetPixel(x, 3));
    TAstroDocument* back = OVMasterImage->InverseFFT(spectrum);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Height(), 10);
    EXPECT_EQ(spectrum->UndoLevelCount(), 0);
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(spectrum->Image->Main->GetPixel(x, 3), before[static_cast<size_t>(x)]);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_NEAR(back->Image->Main->GetPixel(x, y), (x * 7 + y * 3) % 11, 1e-3);
}

TEST_F(GeometryCommands, ADarkOfAnotherSizeIsRefusedBeforeAnyDuplicateOrUndo)
{
    // With this option on, a command that duplicated first and compared sizes afterwards would
    // leave an extra window, which the count below would reveal.
    GlobalOptions.Image.DuplicateTwoOps = true;
    TAstroDocument* light = Open(20, 20, 100.0f);
    TAstroDocument* dark = Open(10, 10, 10.0f);
    const size_t before = DocumentCount();
    EXPECT_FALSE(OVMasterImage->ScaledDarkFrame(light, dark));
    EXPECT_EQ(DocumentCount(), before);
    EXPECT_EQ(light->UndoLevelCount(), 0);
    EXPECT_EQ(light->History().Count(), 0);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Scaled dark frame");
    EXPECT_EQ(Ui.Boxes[0].Text, "Images are not the same size");
}

// Both images are flat and the dark is 0 throughout. The command must still store an undo level,
// record the dark's file name and report the coefficient in the status line.
TEST_F(GeometryCommands, ADarkOfTheSameSizeIsSubtractedAndNamed)
{
    TAstroDocument* light = Open(40, 40, 100.0f);
    TAstroDocument* dark = Open(40, 40, 0.0f);
    dark->SetFileName("Dark01.fit");
    EXPECT_TRUE(OVMasterImage->ScaledDarkFrame(light, dark));
    EXPECT_EQ(light->UndoLevelCount(), 1);
    const THistoryItem& item = *light->History().GetItem(0);
    EXPECT_EQ(item.FilterKind, 72);
    EXPECT_EQ(item.Text, "Dark01.fit");
    ASSERT_FALSE(mainForm.StatusTexts.empty());
    // Looks at the last text, since other status texts may have been shown before it.
    EXPECT_EQ(mainForm.StatusTexts.back(), "Optimal coefficient: 1");
}

TEST_F(GeometryCommands, RemovingStarsRecordsTheLimitsOnlyWhenItFoundThem)
{
    TAstroDocument* document = Open(40, 40, 10.0f);
    // With a star already in the list the command has no need to search, so the slot for the
    // limits, Params[3], must stay unset.
    document->Stars.AddPixelStar(20, 20, 6, 2, 8, 10);
    EXPECT_TRUE(OVMasterImage->RemoveStars(document));
    const THistoryItem& item = *document->History().GetItem(0);
    EXPECT_EQ(item.FilterKind, 76);
    EXPECT_EQ(item.Params[0], 100.0);
    EXPECT_EQ(item.Params[1], 1.0);
    EXPECT_EQ(item.Params[2], 1.0);
    EXPECT_EQ(item.Params[3], kUnsetParam);
    // The stars stay: this command did not find them.
    EXPECT_EQ(document->Stars.Count(), 1);
}

// SelectPointAt begins the selection and SelectPoint adds to it, so the reference has two points
// and the document three. Points that cannot be paired must end in the message, with no new
// document.
TEST_F(GeometryCommands, CoregisterWithUnequalPointCountsAsksForReferences)
{
    TAstroDocument* reference = Open(40, 40);
    reference->SelectPointAt(5, 5);
    reference->SelectPoint(30, 30);
    TAstroDocument* document = Open(40, 40);
    document->SelectPointAt(5, 5);
    document->SelectPoint(30, 30);
    document->SelectPoint(10, 30);
    const size_t before = DocumentCount();
    EXPECT_EQ(OVMasterImage->Coregister(document), nullptr);
    EXPECT_EQ(DocumentCount(), before);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Coregister");
    EXPECT_EQ(Ui.Boxes[0].Text, "Please select 3 references manually on both images");
}

// Both points lie 3 columns and 2 rows beyond those of the reference: (13, 12) against (10, 10)
// and (33, 22) against (30, 20). The distance between the points is the same in both images, so
// the transform is a plain shift, and the bright pixel at (13, 12) has to land on (10, 10).
TEST_F(GeometryCommands, CoregisterByTwoPointsShiftsOntoTheReference)
{
    TAstroDocument* reference = Open(40, 30);
    reference->SelectPointAt(10, 10);
    reference->SelectPoint(30, 20);
    TAstroDocument* document = Open(40, 30, 0.0f);
    document->Image->Main->SetPixel(13, 12, 500.0f);
    document->SelectPointAt(13, 12);
    document->SelectPoint(33, 22);
    TAstroDocument* result = OVMasterImage->Coregister(document);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Width(), 40);
    EXPECT_NEAR(result->Image->Main->GetPixel(10, 10), 500.0f, 1e-2);
    // Takes the last entry of the result, which is the coregistration whether or not other entries
    // come before it.
    const THistoryItem& item = *result->History().GetItem(result->History().Count() - 1);
    EXPECT_EQ(item.Kind, 5);
    EXPECT_EQ(item.Text, reference->GetFileName());
}

} // namespace ov::test
