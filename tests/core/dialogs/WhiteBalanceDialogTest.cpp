// The white balance dialog without its window: each choice recomputes the
// image from the undo image, "User defined" brings back what was typed, and
// without a document it only collects the parameters.

#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/WhiteBalanceEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/WhiteBalance.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ov::test {
namespace white_balance_dialog_test {

// Stands in for the window with plain fields. A test plays the user by writing a field and then
// calling the engine's handler itself, since writing a field notifies nobody. What the engine
// shows lands in the same fields.
class TFakeWhiteBalanceWindow : public IWhiteBalanceWindow
{
public:
    TWhiteBalanceEdits Edits;
    int32_t Algorithm = 0;
    int32_t Bias = 0;
    bool UserCoefficientColour = false;
    bool UserBiasColour = false;
    bool CompareVisible = false;
    // Starts at a value the bias test does not expect, so the 5 found there must have come from
    // the engine.
    double BiasStep = 10.0;
    bool Ended = false;

    TWhiteBalanceEdits EditValues() override { return Edits; }
    void ShowCoefficients(const std::array<double, 3>& values) override { Edits.Coefficients = values; }
    void ShowBiases(const std::array<double, 3>& values) override { Edits.Biases = values; }
    int32_t AlgorithmIndex() override { return Algorithm; }
    int32_t BiasIndex() override { return Bias; }
    // Selects the radio button by changing the same index the engine reads back, so a switch to
    // "User defined" is visible to its next query.
    void CheckUserAlgorithm() override { Algorithm = TWhiteBalanceEngine::kUserDefined; }
    void CheckUserBias() override { Bias = TWhiteBalanceEngine::kUserDefined; }
    void ShowUserColours(bool coefficients, bool biases) override
    {
        UserCoefficientColour = coefficients;
        UserBiasColour = biases;
    }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void SetBiasIncrement(double increment) override { BiasStep = increment; }
    // Only notes the request. The window object stays alive, so a test can still look at it
    // afterwards.
    void EndAsCancel() override { Ended = true; }
};

class WhiteBalanceDialog : public CommandTest
{
protected:
    // A colour document with an undo level, green brighter than red and blue.
    TAstroDocument* OpenPrepared()
    {
        TAstroDocument* document = Open(30, 20);
        TAImage& image = *document->Image;
        // The image must be in colour before the loop writes to the red and blue planes.
        EXPECT_TRUE(image.SetColor(true));
        for (int32_t i = 0; i < image.Main->Count; ++i) {
            // Main serves as the green plane. The three patterns differ in step and range, within
            // 200 to 1099 for green, 150 to 749 for red and 120 to 619 for blue, so balancing them
            // needs coefficients other than 1.
            image.Main->Data[i] = static_cast<float>(200 + (i * 53) % 900);
            image.Red->Data[i] = static_cast<float>(150 + (i * 31) % 600);
            image.Blue->Data[i] = static_cast<float>(120 + (i * 71) % 500);
        }
        // The undo level is taken after the pixels are filled, because both the engine and Direct
        // compute from the undo image.
        document->PrepareUndo();
        return document;
    }
    // What the operation gives directly on the undo image.
    static void Direct(TAstroDocument& document, int32_t algorithm, int32_t bias, const TWhiteBalanceEdits& e,
                       TAImage& result)
    {
        // The result starts as a copy of the undo image, so it owes nothing to what the dialog has
        // done to the document. Biases and scales are handed over in the order red, green, blue.
        document.GetUndoImage()->CopyTo(result);
        TWhiteBalance wb;
        wb.SetBiases(static_cast<float>(e.Biases[0]), static_cast<float>(e.Biases[1]),
                     static_cast<float>(e.Biases[2]));
        wb.SetScales(static_cast<float>(e.Coefficients[0]), static_cast<float>(e.Coefficients[1]),
                     static_cast<float>(e.Coefficients[2]));
        result.WhiteBalance(document.GetUndoImage(), algorithm, bias, wb);
    }

    // Declared before the engine, which takes it in its constructor. Members are built in this
    // order and destroyed in reverse, so the window exists for the engine's whole life.
    TFakeWhiteBalanceWindow window;
    TWhiteBalanceEngine engine{window};
};

TEST_F(WhiteBalanceDialog, NoneForBothLeavesTheUndoImage)
{
    TAstroDocument* document = OpenPrepared();
    // One pixel now differs from the undo image. The comparison below can only succeed if the
    // engine rebuilds the image even when both choices are "none".
    document->Image->Main->Data[3] = 5.0F;
    window.Algorithm = kWhiteBalanceNone;
    window.Bias = kBiasNone;
    // Values that must disappear: with "none" the window shows the neutral coefficients 1 and
    // biases 0.
    window.Edits = {{2.0, 3.0, 4.0}, {7.0, 8.0, 9.0}};
    engine.Bind(document);
    engine.FormShow();
    EXPECT_EQ(window.Edits.Coefficients, (std::array<double, 3>{1.0, 1.0, 1.0}));
    EXPECT_EQ(window.Edits.Biases, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(SamePixels(*document->Image, *document->GetUndoImage()));
    EXPECT_TRUE(window.CompareVisible);
    EXPECT_FALSE(window.UserCoefficientColour);
}

TEST_F(WhiteBalanceDialog, TypingSwitchesToUserDefinedAndUserDefinedBringsTheTypedValuesBack)
{
    TAstroDocument* document = OpenPrepared();
    engine.Bind(document);
    engine.FormShow();
    const TWhiteBalanceEdits computed = window.Edits;
    // If the computed red coefficient were 1, the checks on the typed value could pass without any
    // balancing.
    EXPECT_NE(computed.Coefficients[0], 1.0);

    // A coefficient typed under "Average": the other two stay as computed.
    window.Edits.Coefficients[0] = 1.25;
    // The argument tells that the user is typing. The engine then stores all three coefficients as
    // the user's own and switches the choice, while the biases keep their own choice.
    engine.CoefficientEdited(true);
    EXPECT_EQ(window.Algorithm, TWhiteBalanceEngine::kUserDefined);
    EXPECT_TRUE(window.UserCoefficientColour);
    EXPECT_EQ(engine.User.Coefficients,
              (std::array<double, 3>{1.25, computed.Coefficients[1], computed.Coefficients[2]}));
    TAImage expected;
    Direct(*document, kWhiteBalanceUser, kBiasRGB, window.Edits, expected);
    EXPECT_TRUE(SamePixels(*document->Image, expected));

    // Another algorithm, then "User defined" again: the typed values return.
    window.Algorithm = kWhiteBalanceWhitePoint;
    // Choosing another algorithm overwrites the edits but not engine.User, and that is where the
    // typed values come from when "User defined" is chosen again.
    engine.AlgorithmClicked(true, false);
    EXPECT_NE(window.Edits.Coefficients[0], 1.25);
    window.Algorithm = TWhiteBalanceEngine::kUserDefined;
    engine.AlgorithmClicked(true, false);
    EXPECT_EQ(window.Edits.Coefficients, engine.User.Coefficients);

    // The program writing an edit, or a radio button set by code, does nothing.
    const TWhiteBalanceEdits before = window.Edits;
    window.Algorithm = kWhiteBalanceAverage;
    engine.AlgorithmClicked(false, false);
    window.Edits.Coefficients[1] = 9.0;
    // With false the engine must not take the 9 over. Otherwise its own writes to the edits would
    // replace what the user had typed.
    engine.CoefficientEdited(false);
    EXPECT_EQ(engine.User.Coefficients, before.Coefficients);
}

TEST_F(WhiteBalanceDialog, ParametersOnlyGiveTheChoicesAndMinusOneForComputedValues)
{
    window.Algorithm = kWhiteBalanceHistogram;
    window.Bias = TWhiteBalanceEngine::kUserDefined;
    window.Edits = {{2.0, 3.0, 4.0}, {7.0, 8.0, 9.0}};
    engine.Bind(nullptr);
    engine.FormShow();
    EXPECT_FALSE(window.CompareVisible);
    // There is no image to compute from, so the edits stay as they are although "histogram" is
    // chosen.
    EXPECT_EQ(window.Edits.Coefficients, (std::array<double, 3>{2.0, 3.0, 4.0}));
    // The order is the algorithm, three coefficients, the bias choice and three biases. A computed
    // group is given as -1, a user-defined one with its typed values.
    EXPECT_EQ(engine.GetParameters(), (std::array<double, 8>{3.0, -1.0, -1.0, -1.0, 6.0, 7.0, 8.0, 9.0}));
    window.Algorithm = TWhiteBalanceEngine::kUserDefined;
    window.Bias = kBiasMinimum;
    // No handler was called after the two choices changed, so the parameters are read from the
    // window at the time of the call.
    EXPECT_EQ(engine.GetParameters(), (std::array<double, 8>{6.0, 2.0, 3.0, 4.0, 4.0, -1.0, -1.0, -1.0}));
}

TEST_F(WhiteBalanceDialog, BiasIncrementGrowsWithTheLargestBias)
{
    // Each limit belongs to the larger step: 499 still gives 1 and 500 already gives 2.
    const std::array<std::pair<double, double>, 7> cases{
        {{0.0, 1.0}, {499.0, 1.0}, {500.0, 2.0}, {999.9, 2.0}, {1000.0, 5.0}, {1999.0, 5.0}, {2000.0, 10.0}}};
    for (const auto& [largest, step] : cases)
        EXPECT_EQ(TWhiteBalanceEngine::BiasIncrement(largest), step) << largest;
    // The largest of the three in size, also when the edit is not focused.
    window.Edits.Biases = {10.0, -1200.0, 30.0};
    engine.BiasEdited(false);
    EXPECT_EQ(window.BiasStep, 5.0);
}

TEST_F(WhiteBalanceDialog, ADocumentClosedMeanwhileEndsTheDialogUntouched)
{
    TAstroDocument* document = OpenPrepared();
    engine.Bind(document);
    engine.FormShow();
    // The pointer must not be used after this line. The engine finds out at the next click, ends
    // the window and no longer hands out a document.
    document->Close();
    window.Algorithm = kWhiteBalanceNone;
    engine.AlgorithmClicked(true, false);
    EXPECT_TRUE(window.Ended);
    EXPECT_EQ(engine.Document(), nullptr);
}

TEST_F(WhiteBalanceDialog, ResultOnAPhotographEqualsTheOperation)
{
    TAstroDocument* document = Open(4, 4);
    // An empty text means that the file was read. Loading replaces the 4 x 4 image, so the undo
    // level is prepared after it.
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/png/astronaut.png", *document->Image), "");
    document->PrepareUndo();
    window.Algorithm = kWhiteBalanceAdaptive;
    window.Bias = kBiasSkyBackground;
    engine.Bind(document);
    engine.FormShow();
    TWhiteBalance wb;
    TAImage expected;
    document->GetUndoImage()->CopyTo(expected);
    expected.WhiteBalance(document->GetUndoImage(), kWhiteBalanceAdaptive, kBiasSkyBackground, wb);
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    // The operation writes the scales and biases it used back into wb, and the window has to show
    // exactly those numbers.
    EXPECT_EQ(window.Edits.Coefficients, (std::array<double, 3>{wb.ScaleR, wb.ScaleG, wb.ScaleB}));
    EXPECT_EQ(window.Edits.Biases, (std::array<double, 3>{wb.BiasR, wb.BiasG, wb.BiasB}));
}

} // namespace white_balance_dialog_test
} // namespace ov::test
