/*
 * Keeps the settings of a colour synthesis, stores them through the autosaver and runs the
 * synthesis on a one-plane frame. Loading and saving go by the same control names, and a stored
 * value that is missing or cannot be parsed leaves its field as it was. CmyExpectedLevel and
 * CmyImageCellLevel both answer for a cell of 2 columns by 4 rows, the first from a fixed table,
 * the second from the medians CmyMeasureCellLevels took. CCDSynthesis picks one of two demosaic
 * calls by Method.
 */
#include "dialogs/CmySynthSettings.h"

#include "base/image/ColorFilterPattern.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/OptionsField.h"
#include "base/options/TAutosaver.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace ov {

const std::array<std::string_view, kCmyMethodCount> kCmyMethodCaptions = {"1x1", "1x1 filtered", "2x2"};

namespace {

// The expected pattern levels of each method, read at
// ((column + X) and 1) + 2 ((row + Y) and 3).
constexpr std::array<std::array<int32_t, 8>, kCmyMethodCount> kCmyPatternLevels = {{
    {96, 180, 70, 140, 96, 180, 140, 70},
    {86, 180, 70, 170, 110, 150, 132, 110},
    {70, 190, 120, 120, 70, 190, 120, 120},
}};

std::string CmyIdent(std::string_view control)
{
    return TAutosaver::EncodeIdent(UpperCaseAscii(kCmyFormName), UpperCaseAscii(control));
}

// The value last recorded for Control; none when it was never stored.
std::optional<std::string> CmyStored(const TAutosaver& store, std::string_view control)
{
    const std::string prefix = CmyIdent(control) + "%";
    // The search runs from the end, so the latest of several lines for a control wins. The "%" in
    // the prefix keeps a control whose name merely begins the same from matching.
    for (auto line = store.Lines.rbegin(); line != store.Lines.rend(); ++line)
        if (line->starts_with(prefix)) return line->substr(prefix.size());
    return std::nullopt;
}

void LoadCmyFlag(const TAutosaver& store, std::string_view control, bool& flag)
{
    int32_t value = 0;
    if (const auto text = CmyStored(store, control); text && ParseOptionValue(*text, value))
        flag = value != 0;
}

void LoadCmyNumber(const TAutosaver& store, std::string_view control, double& number, double lo, double hi)
{
    double value = 0.0;
    if (const auto text = CmyStored(store, control); text && ParseOptionValue(*text, value))
        number = std::clamp(value, lo, hi);
}

} // namespace

void TCmySynthSettings::SetMethod(int32_t method)
{
    Method = std::clamp(method, 0, kCmyMethodCount - 1);
    Y = std::min(Y, MaxY());
}

void TCmySynthSettings::LoadFromStore(const TAutosaver& store)
{
    for (int32_t m = 0; m < kCmyMethodCount; ++m) {
        bool checked = false;
        LoadCmyFlag(store, kCmyMethodControls[static_cast<size_t>(m)], checked);
        // If several methods are stored as checked the last one wins; if none is, Method keeps its
        // value.
        if (checked) Method = m;
    }
    double x = X, y = Y;
    LoadCmyNumber(store, "EdX", x, 0, 1);
    LoadCmyNumber(store, "EdY", y, 0, 3);
    X = RoundClamped(x);
    Y = RoundClamped(y);
    // This must follow the loading of Y: the store admits 0..3 for each method, and SetMethod then
    // lowers Y to what the chosen method allows.
    SetMethod(Method);
    LoadCmyFlag(store, "CbHp", HighPass);
    LoadCmyFlag(store, "CBDeint", Deinterlace);
    LoadCmyFlag(store, "CBVisu", AdjustVisu);
    LoadCmyNumber(store, "EdHot", Hot, 0, 100);
    LoadCmyFlag(store, "CBLP", LowPass);
    LoadCmyFlag(store, "CBBalance", Balance);
    LoadCmyFlag(store, "CBCurves", Curves);
    LoadCmyNumber(store, "EdAntiAlias", AntiAlias, 0, 100);
}

void TCmySynthSettings::SaveToStore(TAutosaver& store) const
{
    // The methods not chosen are written as "0", which overrides an earlier "1" that loading would
    // otherwise still find.
    for (int32_t m = 0; m < kCmyMethodCount; ++m)
        store.SetValue(CmyIdent(kCmyMethodControls[static_cast<size_t>(m)]), Method == m ? "1" : "0");
    store.SetValue(CmyIdent("EdX"), vcl::FloatToStr(X));
    store.SetValue(CmyIdent("EdY"), vcl::FloatToStr(Y));
    store.SetValue(CmyIdent("CbHp"), HighPass ? "1" : "0");
    store.SetValue(CmyIdent("CBDeint"), Deinterlace ? "1" : "0");
    store.SetValue(CmyIdent("CBVisu"), AdjustVisu ? "1" : "0");
    store.SetValue(CmyIdent("EdHot"), vcl::FloatToStr(Hot));
    store.SetValue(CmyIdent("CBLP"), LowPass ? "1" : "0");
    store.SetValue(CmyIdent("CBBalance"), Balance ? "1" : "0");
    store.SetValue(CmyIdent("CBCurves"), Curves ? "1" : "0");
    store.SetValue(CmyIdent("EdAntiAlias"), vcl::FloatToStr(AntiAlias));
}

int32_t CmyExpectedLevel(int32_t method, int32_t column, int32_t row, int32_t x, int32_t y)
{
    const auto& table = kCmyPatternLevels[static_cast<size_t>(std::clamp(method, 0, kCmyMethodCount - 1))];
    // The masks wrap the position into the cell. Method 0 at column 1, row 3 with x 1, y 2 gives
    // (2 & 1) + 2 * (5 & 3) = 2, so the level is 70.
    return table[static_cast<size_t>(((column + x) & 1) + 2 * ((row + y) & 3))];
}

int32_t CmyImageCellLevel(const std::array<float, 8>& levels, int32_t column, int32_t row)
{
    if (levels[0] < 0.0f) return -1;
    // Rows are counted from the other end than in CmyExpectedLevel: column 1, row 0 reads index 1
    // + 2 * 3 = 7, and row 3 reads index 1.
    return RoundClamped(levels[static_cast<size_t>((column & 1) + 2 * (3 - (row & 3)))]);
}

std::array<float, 8> CmyMeasureCellLevels(const TBWImage& plane)
{
    // Cells that PlaneCellMedians does not fill stay at -1, and a negative first cell makes
    // CmyImageCellLevel return -1.
    int32_t cells[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    PlaneCellMedians(plane, cells);
    std::array<float, 8> levels;
    std::copy(std::begin(cells), std::end(cells), levels.begin());
    return levels;
}

std::string GetCmySettingsText(const TCmySynthSettings& s)
{
    // Method is used as an index without a check, so it must be within the captions; SetMethod
    // sees to that.
    return std::string(kCmyMethodCaptions[static_cast<size_t>(s.Method)]) +
           vcl::Format("  %d %d  %d %d", {s.X, s.Y, RoundClamped(s.Hot), RoundClamped(s.AntiAlias)});
}

void CCDSynthesis(const TCmySynthSettings& s, TAImage& dest, const TBWImage& source)
{
    // A frame made colour in place hands over its own plane, which the
    // resizing below would free.
    std::unique_ptr<TBWImage> copy;
    const TBWImage* frame = &source;
    if (frame == dest.Main.get() || frame == dest.Red.get() || frame == dest.Blue.get()) {
        copy = source.Clone();
        frame = copy.get();
    }
    dest.Resize(frame->Width, frame->Height, true);
    dest.Fill(0.0f);
    const double k = s.AntiAlias / 100.0;
    // The two calls take their flags in a different order: Deinterlace comes before LowPass in the
    // first and after HighPass in the second. All are bool, so a mix-up would still compile.
    if (s.Method == kCmy1x1)
        dest.DemosaicCmy1x1(*frame, k, s.X, s.Y, s.Deinterlace, s.LowPass, s.HighPass);
    else
        dest.DemosaicCmy(*frame, k, s.X, s.Y, s.LowPass, s.HighPass, s.Deinterlace,
                         s.Method == kCmy1x1Filtered);
}

} // namespace ov
