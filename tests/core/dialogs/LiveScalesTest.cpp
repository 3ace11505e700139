// The track-bar scales of the live dialogs and the edit-to-track-bar guards.

#include "dialogs/LiveScales.h"
#include "dialogs/GaussEngine.h"
#include "dialogs/LHPassEngine.h"
#include "dialogs/LiveParameter.h"
#include "dialogs/MultiLPEngine.h"
#include "dialogs/MultiScaleEngine.h"
#include "dialogs/UMaskEngine.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace ov {
namespace live_scales_test {

// Checks the track-bar scales in both directions and the rule that decides whether an edit moves
// its bar. Rows of TPositionCase run through Position, and single positions run through Value. A
// round trip then joins the two over the parameter tables of five engines, so a parameter added to
// one of those tables is tested without a change here. The guard test needs no scale: it feeds
// EditMovesTrack plain flags. The tests share no state and can run in any order.
struct TPositionCase
{
    const char* Name;
    TTrackScale Scale;
    double Value;
    int32_t Position;
};

TEST(LiveScales, ValuesToPositions)
{
    // Position p stands for 400 * (e^(5p/1000) - 1) / (e^5 - 1), which gives small values most of
    // the travel. Solved for 2.0 this is 110.4, hence position 110 in the table.
    const TTrackScale sigma = TTrackScale::Exp(0, 1000, 0.0, 400.0, 5.0);
    const TTrackScale coefficient = TTrackScale::Exp(0, 1000, 0.0, 20.0, 3.0);
    const TTrackScale percent = TTrackScale::Times(0, 1000, 10);
    const TTrackScale whole = TTrackScale::OneToOne(0, 100);
    const TTrackScale hundredths = TTrackScale::Fractions(0, 100, 100);
    const std::vector<TPositionCase> cases = {
        {"sigma 2.0", sigma, 2.0, 110},
        {"sigma 0", sigma, 0.0, 0},
        {"sigma 400", sigma, 400.0, 1000},
        {"sigma below the range", sigma, -3.0, 0},
        {"sigma above the range", sigma, 1e12, 1000},
        {"coefficient 35 past the bar's 20", coefficient, 35.0, 1000},
        {"opacity 33.3", percent, 33.3, 333},
        {"opacity 2.25, half to even", percent, 2.25, 22},
        {"opacity 2.75, half to even", percent, 2.75, 28},
        {"whole 2.5", whole, 2.5, 2},
        {"whole 3.5", whole, 3.5, 4},
        {"whole 300 past the bar", whole, 300.0, 100},
        {"hundredths 0.125", hundredths, 0.125, 12},
        {"hundredths 0.375", hundredths, 0.375, 38},
    };
    for (const TPositionCase& c : cases)
        EXPECT_EQ(c.Scale.Position(c.Value), c.Position) << c.Name;
}

TEST(LiveScales, PositionsToValues)
{
    const TTrackScale percent = TTrackScale::Times(0, 1000, 10);
    EXPECT_EQ(percent.Value(995), 100.0);
    EXPECT_EQ(percent.Value(994), 99.0);
    // Reading rounds a half up, unlike Position: 5 / 10 = 0.5 gives 1, where half to even would
    // give 0.
    EXPECT_EQ(percent.Value(5), 1.0);
    EXPECT_EQ(percent.Value(4), 0.0);
    EXPECT_EQ(TTrackScale::OneToOne(0, 100).Value(7), 7.0);
    EXPECT_DOUBLE_EQ(TTrackScale::Fractions(0, 100, 100).Value(37), 0.37);
    const TTrackScale sigma = TTrackScale::Exp(0, 1000, 0.0, 400.0, 5.0);
    EXPECT_EQ(sigma.Value(0), 0.0);
    EXPECT_DOUBLE_EQ(sigma.Value(1000), 400.0);
    EXPECT_NEAR(sigma.Value(110), 1.98966, 1e-5);
}

// A bar moved by the user writes its edit, whose handler sets the bar again
// where the guard allows it: every position must read back to itself, or the
// knob would jump under the mouse. A whole scale with a factor reads several
// positions as one value; that value must stay put.
TEST(LiveScales, EveryPositionOfTheDialogsReadsBackToItself)
{
    const std::vector<std::pair<std::string, std::span<const TLiveParameter>>> dialogs = {
        {"Gauss", TGaussEngine::kParameters},
        {"low pass", TLowPassEngine::kParameters},
        {"unsharp mask", TUMaskEngine::kParameters},
        {"multiscale high pass", TMultiScaleHPEngine::kParameters},
        {"multiscale low pass", TMultiLowpassEngine::kParameters},
    };
    for (const auto& [name, parameters] : dialogs)
        for (size_t i = 0; i < parameters.size(); ++i) {
            const TTrackScale& scale = parameters[i].Scale;
            for (int32_t p = scale.PosMin; p <= scale.PosMax; ++p) {
                // With factor 10 the positions 5 to 14 all read 1, and 1 goes back to position 10.
                // The position is therefore not kept, only the value: position 13 reads 1, returns
                // as 10 and still reads 1.
                if (scale.Kind == TTrackScale::Whole && scale.Factor > 1)
                    ASSERT_EQ(scale.Value(scale.Position(scale.Value(p))), scale.Value(p))
                        << name << " parameter " << i << " position " << p;
                else
                    ASSERT_EQ(scale.Position(scale.Value(p)), p) << name << " parameter " << i;
            }
        }
}

// Sender holds the bar still only if the track has the focus and there is a sender. Focus holds it
// whenever the track has the focus, sender or not. None lets the edit move the bar even with both
// flags set.
TEST(LiveScales, GuardsDecideWhetherTheEditMovesItsBar)
{
    struct TCase
    {
        TTrackGuard Guard;
        bool TrackFocused;
        bool HasSender;
        bool Moves;
    };
    const TCase cases[] = {
        {TTrackGuard::Sender, false, true, true}, {TTrackGuard::Sender, true, true, false},
        {TTrackGuard::Sender, true, false, true}, {TTrackGuard::Sender, false, false, true},
        {TTrackGuard::Focus, true, false, false}, {TTrackGuard::Focus, true, true, false},
        {TTrackGuard::Focus, false, true, true},  {TTrackGuard::None, true, true, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EditMovesTrack(c.Guard, c.TrackFocused, c.HasSender), c.Moves)
            << static_cast<int>(c.Guard) << " " << c.TrackFocused << " " << c.HasSender;
}

} // namespace live_scales_test
} // namespace ov
