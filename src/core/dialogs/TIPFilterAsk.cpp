// Asking the parameters of a recorded operation with the shared prompts and
// the processing dialogs' parameter-only modes.

#include "base/FileNameHelpers.h"
#include "base/Sentinels.h"
#include "base/history/HistoryCodes.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/DdpEngine.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormBorder.h"
#include "dialogs/IFormDemosaic.h"
#include "dialogs/IFormFill.h"
#include "dialogs/IFormResample.h"
#include "dialogs/IFormSelect.h"
#include "dialogs/IsophEngine.h"
#include "dialogs/MergeEngine.h"
#include "dialogs/TIPFilter.h"
#include "dialogs/WhiteBalanceEngine.h"
#include "documents/IOVMasterImages.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "tools/IFormRectangle.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/CommandSlot.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {

namespace {

// A bound for prompts whose range is in effect open, such as the visualization limits.
constexpr double kHuge = 1e20;
// The last column and row assumed when there is no image, as for an image 30000 pixels wide and
// high.
constexpr int32_t kNoImageSide = 29999;

// A caption from its pieces: text in braces is translated, the rest (the
// punctuation) is used as it is.
std::string AskCaption(std::string_view pattern)
{
    // For "{Sigma}, {Opacity} ?" the words Sigma and Opacity go through Translate one by one,
    // while ", " and " ?" are copied. Text after the last brace pair is appended by the branch
    // that finds no further opening brace.
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t open = pattern.find('{', i);
        if (open == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, open - i));
        // Each opening brace in a pattern needs its closing one. Without it find gives npos, npos
        // + 1 is 0, and the scan would start again from the beginning.
        const size_t close = pattern.find('}', open);
        out += Translate(pattern.substr(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

// One field of a many-value prompt: Param > 0 starts from that parameter
// when stored ones are used (else Start), 0 always from Start.
struct TAskField
{
    int32_t Param;
    double Start;
    double Minimum;
    double Maximum;
    double Step;
    bool Integer;
};

constexpr TAskField YesNo(int32_t param, double start)
{
    // A yes/no answer is an ordinary whole-number field limited to 0 and 1, so it is stored as 0.0
    // or 1.0 like any other parameter.
    return {param, start, 0, 1, 1, true};
}

// The many-value prompts whose answers are P1..Pn in field order.
struct TManyRow
{
    int32_t Code;
    std::string_view Caption;
    // The list does not own its fields; they live as long as the row object they are written in.
    // The rows are therefore constants at namespace scope and are passed on by reference.
    std::initializer_list<TAskField> Fields;
};

// The position of a field decides its parameter: TFilterPrompts::Many stores the first answer in
// P1, the second in P2 and so on. Moving or inserting a field thus changes what the numbers of
// already recorded operations mean. AskRowParams searches this table before its switch, so a code
// listed here never reaches a case there.
const TManyRow kManyRows[] = {
    {24,
     "{Strength}, {Adaptive}, {Opacity}?",
     {{1, 20, 1, 100, 1, true}, {2, 0, 0, 100, 1, true}, {3, 100, 1, 100, 1, true}}},
    {25,
     "{Strength}, {Adaptive}, {Opacity}?",
     {{1, 20, 1, 100, 1, true}, {2, 0, 0, 100, 1, true}, {3, 100, 1, 100, 1, true}}},
    {48,
     "{Low pass}, {Radius}, {Angle}, {Laplacian} ?",
     {{1, 2.5, 0, 20, 0.1, false}, {2, 1, 0.1, 200, 0.1, false}, {3, 45, -360, 360, 5, false}, YesNo(4, 0)}},
    {53,
     "{Sigma}, {Opacity}, {Kernel} ?",
     {{1, 1.5, 0, 100, 0.1, false}, {2, 80, 0, 100, 5, false}, {3, 5, 1, 5, 1, false}}},
    {54,
     "{Sigma}, {Coefficient}, {Adaptive} ?",
     {{1, 1.5, 0.2, 15, 0.1, false}, {2, 3, 0.2, 20, 0.2, false}, {3, 0, 0, 1, 0.01, false}}},
    {77,
     "{Coarse}, {Fine}, {Background}, {Range}, {Channel} ?",
     {{1, 20, 0, 500, 0.5, false},
      {2, 30, 0, 100, 0.5, false},
      {3, 0, -100, 500, 0.5, false},
      {4, 10, -100, 500, 0.5, false},
      {5, 1, 1, 6, 1, true}}},
    {78,
     "{High frequency} - {Low frequency}",
     {{1, 5, 0, 50, 0.2, false},
      {2, 6, 0, 50, 0.2, false},
      {3, 2, 0, 50, 0.2, false},
      {4, 0.5, 0, 50, 0.2, false}}},
    {79,
     "{Frequency} ({High, Mid, Low}) - {Opacity}",
     {{1, 0, 0, 100, 1, false},
      {2, 0, 0, 100, 1, false},
      {3, 0, 0, 100, 1, false},
      {4, 90, 0, 100, 2, true}}},
    {80,
     "{Sigma} ({High, Mid, Low}) - {Opacity}",
     {{1, 0, 0, 100, 0.1, false},
      {2, 0, 0, 100, 0.1, false},
      {3, 0, 0, 100, 0.1, false},
      {4, 80, 0, 100, 2, true}}},
    {92,
     "{Saturation}, {Highlights}, {Background} ?",
     {{1, 30, 0, 100, 5, false}, {2, 80, 0, 100, 5, false}, {3, 80, 0, 100, 5, false}}},
    {95,
     "XC, YC, {Radius}, {Pixel}/° ?",
     {{1, -1, -1, 30000, 1, false},
      {2, -1, -1, 30000, 1, false},
      {3, -1, -1, 15000, 0.1, false},
      {4, 1, 0.1, 10, 0.1, false}}},
    {97,
     "{Delta R}, {Angle}, XC, YC ?",
     {{1, 1, -50, 50, 0.1, false},
      {2, 0, 0, 90, 1, false},
      {3, -1, -1, 30000, 1, false},
      {4, -1, -1, 30000, 1, false}}},
    {98,
     "{Radius}, {Algorithm}, {Exponent}, {Border}, XC, YC ?",
     {{1, 100, 3, 5000, 1, false},
      {2, 1, 1, 6, 1, true},
      {3, 1, 0.5, 2, 0.01, false},
      YesNo(4, 0),
      {5, -1, -1, 30000, 1, false},
      {6, -1, -1, 30000, 1, false}}},
    {99,
     "{RGB}, {Brightness}, {Contrast} ?",
     {{1, 0, -100, 100, 1, false},
      {2, 0, -100, 100, 1, false},
      {3, 0, -100, 100, 1, false},
      {4, 0, -100, 100, 1, false},
      {5, 0, -100, 100, 1, false},
      {6, 0, -100, 100, 1, false}}},
    {102,
     "{Range}, {Visualization}[3], {Background} ?",
     {{1, 65535, -kHuge, kHuge, 1, false},
      {2, 0, -kHuge, kHuge, 1, false},
      {3, 65535, -kHuge, kHuge, 1, false},
      {4, 0, -kHuge, kHuge, 1, true},
      {5, 0, -kHuge, kHuge, 1, false}}},
    {103,
     "{Visualization} [{RGB}] ?",
     {{1, 0, -kHuge, kHuge, 1, false},
      {2, 65535, -kHuge, kHuge, 1, false},
      {3, 0, -kHuge, kHuge, 1, false},
      {4, 65535, -kHuge, kHuge, 1, false},
      {5, 0, -kHuge, kHuge, 1, false},
      {6, 65535, -kHuge, kHuge, 1, false}}},
    {106,
     "{Horizontal}, {Vertical}, {Image}, {Mask}, {Astrometry}, {Stars} ?",
     {YesNo(1, 1), YesNo(2, 1), YesNo(3, 1), YesNo(4, 1), YesNo(5, 1), YesNo(6, 1)}},
    {107,
     "{Radius}, {Strength}, {Opacity}, {Fast approximation}",
     {{1, 20, 10, 400, 1, true}, {2, 10, 0, 100, 1, false}, {3, 100, 0, 100, 1, false}, YesNo(4, 1)}},
};

// The second prompts of the star operations, after the detection limits.
const TManyRow kRemoveStarsRow = {76,
                                  "{Star size}, {Automatic}, {Method} ?",
                                  {{1, 100, 30, 200, 10, true}, YesNo(2, 1), {3, 1, 1, 2, 1, true}}};
// Four fields fill P1..P4, so AskRowParams lets the nine detection limits start at P5 and they end
// at P13. The row for code 76 has three fields and its limits take P4..P12. A further field in
// either row needs that first limit moved as well, or the answers overwrite a limit.
const TManyRow kCompressStarsRow = {
    100,
    "{Strength}, {Adaptive}, {Method}, {Value} ?",
    {{1, 50, 1, 100, 1, true}, YesNo(2, 0), {3, 0, 0, 3, 0, true}, {4, 0, 0, 180, 0.5, false}}};

// The one-value prompts of the pixel operations.
struct TArithmeticRow
{
    // A code belongs in one row only: AskArithmeticParams does not stop at the first match, so the
    // last matching row would win.
    std::initializer_list<int32_t> Codes;
    std::string_view Caption;
    std::string_view Label;
    double Minimum;
    double Maximum;
    double Step;
    double Start;
    // Passed on as RealAllowed, so that the prompt takes fractions as well as whole numbers.
    bool Real;
    // The start is Start always, not the stored parameter.
    bool Fixed = false;
};

// Listing a code here also routes it: AskParams tests IsArithmeticCode first, so such a code
// reaches neither the second-image choice nor AskRowParams. The answer goes to P1 alone. The size
// row starts at 3 with a step of 2, which gives 3, 5, 7 and so on up to 99.
const TArithmeticRow kArithmeticRows[] = {
    {{0}, "Offset ? ", "", -1e15, 1e15, 1, 0, true},
    {{1}, "{Pedestal} ? ", "", -65535, 9999999, 1, 0, false},
    {{2}, "{Multiplicative coefficient} ? ", "x", 0, 1e9, 0.1, 1, true},
    {{3}, "{Divisor} ?", "\\", 0.00001, 100000, 0.1, 2, true},
    {{4}, "{Normalization} ? ", "", 1, 1e15, 1, 10000, false},
    {{5}, "{Coefficient} ? ", "", 0, 1e9, 100, 1000, false},
    {{7, 10, 11, 12}, "{Strength} ? ", "%", 0, 100, 1, 30, false},
    {{8}, "{Row} ? ", "", 0, 9999999, 1, 0, false},
    {{9}, "{Column} ? ", "", 0, 9999999, 1, 0, false},
    {{19, 20, 23, 28, 29}, "{Size} ?", "", 3, 99, 2, 3, false},
    {{30}, "{Radius} ? ", "", 1, 5000, 1, 5, false},
    {{34, 35, 36, 37}, "{Width} ? ", "", 1, 50, 0.1, 1, true, true},
    {{38, 39}, "{Low pass} ?", "", 0, 100, 10, 50, false},
    {{94}, "{Radius} ? ", "", -1, 15000, 1, -1, false, true},
};

bool InCodes(std::initializer_list<int32_t> codes, int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsArithmeticCode(int32_t code)
{
    // Searches the same table as AskArithmeticParams, so a true result means that a row will be
    // found there.
    for (const TArithmeticRow& row : kArithmeticRows)
        if (InCodes(row.Codes, code)) return true;
    return false;
}

bool AsksNothing(int32_t code)
{
    // These codes have no row in the tables and no case in AskRowParams or AskDialogParams.
    // AskParams ends for them with Cancelled off and AskOnApply 0, so they count as fully
    // answered.
    return InCodes({13, 15, 16, 17, 31, 32, 33, 40, 41, 42, 60, 82, 83, 84, 85, 105}, code);
}

// The image and selection the prompts start from.
struct TAskContext
{
    // W1 and H1 are the last valid column and row, one less than the width and height, so they can
    // serve directly as upper bounds of coordinate prompts.
    int32_t W1 = kNoImageSide;
    int32_t H1 = kNoImageSide;
    int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    // The start of the row and column prompts and of the centre for code 56, where 0, 0 gives way
    // to the middle of the image.
    int32_t Px = 0, Py = 0;
    // The right and bottom of the selection, 0 when there is none. X2 and Y2 differ in that they
    // fall back to the image's last column and row.
    int32_t X2r = 0, Y2r = 0;
    bool HasRect = false;
};

TAskContext AskContextOf(const TAImage* image, const TAstroDocument* document)
{
    TAskContext c;
    if (image != nullptr) {
        c.W1 = image->Width() - 1;
        c.H1 = image->Height() - 1;
    }
    // The whole image is the default range and is set before the selection is looked at, so that a
    // selection can replace it. An image of 1000 by 800 without selection gives X 0..999 and Y
    // 0..799.
    c.X2 = c.W1;
    c.Y2 = c.H1;
    if (document != nullptr && document->HasRectSelection()) {
        c.HasRect = true;
        // The coordinates come as the X pair followed by the Y pair, not as two corner points.
        document->SelRect.GetCoords(c.X1, c.X2, c.Y1, c.Y2);
        c.X2r = c.X2;
        c.Y2r = c.Y2;
    }
    return c;
}

// The second value of a two-value answer stored as P1 <= P2.
void StoreOrdered(TIPFilter& f, double a, double b)
{
    // Answers of 300 and 100 become P1 = 100 and P2 = 300.
    f.SetParam(1, std::min(a, b));
    f.SetParam(2, std::max(a, b));
}

} // namespace

namespace {

// The help context of the menu command that runs operation Code, for its
// one- and two-value prompts. The pedestal (1), the visualization ranges (26,
// 27, 55), hue and saturation (93), the Gauss filter (18) and the merge's "C1, C2 ?" (code
// 89's only such prompt) have no page of their own and show no help button.
int32_t FilterPromptHelpContext(int32_t code)
{
    constexpr int32_t kWithoutHelp[] = {1, 18, 26, 27, 55, 89, 93};
    return std::find(std::begin(kWithoutHelp), std::end(kWithoutHelp), code) != std::end(kWithoutHelp)
               ? 0
               : OperationHelpContext(code);
}

// A prompt helper bound to one filter: starts from the stored parameters
// when the filter uses them, records cancelling, and gives the one- and
// two-value prompts the help of the filter's command.
class TFilterPrompts
{
public:
    // Only a reference is kept, so the filter must outlive the helper. The helpers here are locals
    // of the function that asks.
    explicit TFilterPrompts(TIPFilter& filter) : f_(filter) {}

    double Start(int32_t param, double start) const
    {
        // With a stored P1 of 35, Start(1, 20) gives 35, while Start(0, 20) gives 20. A stored
        // kUnsetParam is returned as it is and not replaced by the given start.
        return param > 0 && f_.UseStoredParams ? f_.GetParam(param) : start;
    }
    // Off when the stored parameters are the starting point, on when the prompt begins from its
    // defaults.
    bool Remember() const { return !f_.UseStoredParams; }

    // Asks Row; on OK the answers become P1..Pn, else the filter is
    // cancelled. False when cancelled.
    bool Many(const TManyRow& row, bool remember)
    {
        TAskManySetup setup{.Caption = AskCaption(row.Caption), .Remember = remember};
        for (const TAskField& field : row.Fields)
            setup.Fields.push_back(
                {Start(field.Param, field.Start), field.Minimum, field.Maximum, field.Step, field.Integer});
        std::vector<double> values;
        // A cancelled prompt returns before the first SetParam, so the parameters keep what they
        // held: unset after Clear, or the stored values.
        if (!AskPrompts().AskMany(setup, values)) return Cancel();
        for (size_t i = 0; i < values.size(); ++i)
            f_.SetParam(static_cast<int32_t>(i) + 1, values[i]);
        return true;
    }

    bool Two(TAskTwoSetup setup, double& a, double& b)
    {
        // Both values hold the starts before the prompt runs, so they are defined even where the
        // prompt leaves them alone. Storing them in the filter is left to the caller, because some
        // callers sort or round them first.
        a = setup.Start1;
        b = setup.Start2;
        setup.HelpContext = FilterPromptHelpContext(f_.Code);
        // Cancel returns false, so the result is true on OK and false otherwise, with Cancelled
        // set on the way. Callers need no cancel branch of their own.
        return AskPrompts().AskTwo(setup, a, b) || Cancel();
    }

    bool One(TAskOneSetup setup, double& value)
    {
        value = setup.Start;
        setup.HelpContext = FilterPromptHelpContext(f_.Code);
        return AskPrompts().AskOne(setup, value) || Cancel();
    }

    bool Cancel()
    {
        // Only Cancelled is set here. AskOnApply follows later, in AskParams for the one-image
        // operations and in AskMergeParams for the two-image ones.
        f_.Cancelled = true;
        return false;
    }

private:
    TIPFilter& f_;
};

// A text prompt; an empty answer counts as cancelled.
void AskText(TIPFilter& f, TFilterPrompts& prompts, std::string_view caption, const std::string& start)
{
    std::string text = f.StringParamOr(start);
    // A stored text that was never given must not open the prompt with the kVoidText mark or with
    // an empty field, so the example text is shown instead, such as "v + 100" for a formula.
    if (text.empty() || text == kVoidText) text = start;
    const TAskStringSetup setup{
        .Caption = AskCaption(caption), .Start = text, .Remember = prompts.Remember()};
    // TextParam is written only after both tests, so a cancelled prompt leaves the earlier text in
    // place.
    if (!AskPrompts().AskString(setup, text) || text.empty()) {
        prompts.Cancel();
        return;
    }
    f.TextParam = text;
}

// The star-detection limits into P(First)..P(First + 8), then the row's own
// prompt; cancelling the limits leaves the row's parameters unset.
void AskStarParams(TIPFilter& f, TFilterPrompts& prompts, const TManyRow& row, int32_t first)
{
    IFormFindStars* limits = EnsureFormFindStars();
    // A missing form is treated like a cancelled one. The row's parameters are then unset even if
    // they were stored values before, while the limits in P(First) and up stay untouched.
    if (limits == nullptr || limits->ShowModal() != vcl::mrOk) {
        for (size_t n = 1; n <= row.Fields.size(); ++n)
            f.SetParam(static_cast<int32_t>(n), kUnsetParam);
        prompts.Cancel();
        return;
    }
    const TFindStarsSettings s = limits->Settings();
    // The order of this array is the layout of the limits in the record. A star count of 0 or less
    // is stored as kUnsetParam.
    const double values[] = {s.Count > 0 ? static_cast<double>(s.Count) : kUnsetParam,
                             s.SnMin,
                             s.SnMax,
                             s.PsnrMin,
                             s.PsnrMax,
                             s.FluxMin,
                             s.FluxMax,
                             s.FwhmMin,
                             s.FwhmMax};
    // The 9 must match the number of entries in the array above. The highest parameter reached is
    // P13, for First = 5, which is within the sixteen a filter has.
    for (int32_t i = 0; i < 9; ++i)
        f.SetParam(first + i, values[i]);
    // The limits are already stored at this point. Cancelling the second prompt keeps them and
    // sets Cancelled.
    prompts.Many(row, prompts.Remember());
}

template <size_t N> std::array<double, N> StoredParams(const TIPFilter& f)
{
    std::array<double, N> values{};
    // Copies P1..PN as they are, so a parameter that was not given reaches the dialog as
    // kUnsetParam. N may be at most 16; beyond that GetParam gives kUnsetParam.
    for (size_t i = 0; i < N; ++i)
        values[i] = f.GetParam(static_cast<int32_t>(i) + 1);
    return values;
}

template <size_t N> void SetParams(TIPFilter& f, const std::array<double, N>& values)
{
    // Parameters above N are not touched, so after asking from stored parameters they still hold
    // their earlier values.
    for (size_t i = 0; i < N; ++i)
        f.SetParam(static_cast<int32_t>(i) + 1, values[i]);
}

// The prompts of the parameter-only dialogs; Cancel when a dialog is not
// installed.
void AskDialogParams(TIPFilter& f, TFilterPrompts& prompts, TAstroDocument* document)
{
    // Stays false when a form is missing, which then ends as a cancel below.
    bool ok = false;
    switch (f.Code) {
    case 51: {
        std::array<double, 8> values{};
        ok = AskWhiteBalanceParameters(values);
        if (ok) SetParams(f, values);
        break;
    }
    case 52: {
        ok = AskDdpParameters();
        if (ok) {
            // The answers are taken from the global filter options after OK, not from the call
            // itself. With the high pass switched off, its sigma and strength in P6 and P7 are
            // recorded as 0.
            const TFilterOptions& o = GlobalOptions.Filters;
            SetParams(f,
                      std::array<double, 7>{o.DDPGamma, o.DDPWhitePoint, o.DDPBackground, o.DDPColorStretch,
                                            o.DDPWhiteBalance, o.DDPHighPass ? o.DDPSigmaHP : 0.0,
                                            o.DDPHighPass ? o.DDPStrengthHP : 0.0});
        }
        break;
    }
    case 57: {
        TIsophParams params;
        // The fourth parameter carries a flag: any value but 0 reads as Mono, and it is written
        // back as 1.0 or 0.0.
        if (f.UseStoredParams) params = {f.GetParam(1), f.GetParam(2), f.GetParam(3), f.GetParam(4) != 0.0};
        ok = AskIsophotesParameters(params, f.UseStoredParams);
        if (ok)
            SetParams(f, std::array<double, 4>{params.Min, params.Max, params.Step, params.Mono ? 1.0 : 0.0});
        break;
    }
    case 59: {
        IFormFill* fill = vcl::TFormFactory<IFormFill>::Ensure();
        if (fill != nullptr) {
            if (f.UseStoredParams) fill->SetParameters(StoredParams<8>(f));
            ok = fill->Execute(document) == vcl::mrOk;
            // The answers must be fetched before Release below, which is reached after a cancel
            // and for a missing form too.
            if (ok) SetParams(f, fill->GetParameters());
        }
        vcl::TFormFactory<IFormFill>::Release();
        break;
    }
    case 73: {
        IFormResample* resample = vcl::TFormFactory<IFormResample>::Ensure();
        if (resample != nullptr) {
            resample->SetParameterMode();
            // The stored values have to be in the form before ShowModal, since that call runs the
            // dialog to its end.
            if (f.UseStoredParams) resample->SetParameters(StoredParams<6>(f));
            ok = resample->ShowModal() == vcl::mrOk;
            const std::array<double, 6> values = resample->GetParameters();
            if (ok) SetParams(f, values);
        }
        break;
    }
    case 75: {
        TRect rect = GlobalOptions.LastRect;
        IFormRectangle* form = vcl::TFormFactory<IFormRectangle>::Ensure();
        if (form != nullptr) {
            ok = form->Execute(AskCaption("{Rectangle} ?"), rect) == vcl::mrOk;
            // The sides go to P1..P4 as left, top, right, bottom, whatever the dialog's result.
            // The start is the last rectangle used, not the stored parameters.
            SetParams(f, std::array<double, 4>{static_cast<double>(rect.Left), static_cast<double>(rect.Top),
                                               static_cast<double>(rect.Right),
                                               static_cast<double>(rect.Bottom)});
        }
        vcl::TFormFactory<IFormRectangle>::Release();
        break;
    }
    case 86: {
        IFormDemosaic* demosaic = vcl::TFormFactory<IFormDemosaic>::Ensure();
        // The null test comes first, so the form is called only when it exists. The line below
        // relies on that: ok can be true only with a form.
        ok = demosaic != nullptr && demosaic->ExecuteForOptions() == vcl::mrOk;
        if (ok) SetParams(f, demosaic->GetSettings());
        break;
    }
    case 96: {
        IFormBorder* border = vcl::TFormFactory<IFormBorder>::Ensure();
        if (border != nullptr) {
            if (f.UseStoredParams) border->SetParameters(StoredParams<6>(f));
            ok = border->Execute(document) == vcl::mrOk;
            // As with the fill dialog, the answers are read while the form is still held, before
            // Release.
            if (ok) SetParams(f, border->GetParameters());
        }
        vcl::TFormFactory<IFormBorder>::Release();
        break;
    }
    default:
        // A code without a dialog returns past the Cancel below. It simply has nothing to ask and
        // must not end as cancelled.
        return;
    }
    if (!ok) prompts.Cancel();
}

// The rows of the operations with their own prompts.
void AskRowParams(TIPFilter& f, TAImage* image, TAstroDocument* document, const TAskContext& c)
{
    // Picks the prompt in three stages: a row of kManyRows, then a case of the switch, then the
    // dialogs of AskDialogParams as the default. The return values of the prompts can be ignored
    // where nothing follows, since the helper records a cancel in the filter itself.
    TFilterPrompts prompts(f);
    const bool remember = prompts.Remember();
    for (const TManyRow& row : kManyRows)
        if (row.Code == f.Code) {
            prompts.Many(row, remember);
            return;
        }
    // Shared by the cases below and captured by reference in the two lambdas; they mean something
    // only after a prompt returned true.
    double a = 0, b = 0;
    // Stores the answers as P1 and P2 in the order they were given, and only on OK.
    const auto two = [&](const TAskTwoSetup& setup) {
        if (!prompts.Two(setup, a, b)) return;
        f.SetParam(1, a);
        f.SetParam(2, b);
    };
    // For coordinate ranges, where the two ends may be entered in either order but must be stored
    // with the smaller first.
    const auto twoOrdered = [&](const TAskTwoSetup& setup) {
        if (prompts.Two(setup, a, b)) StoreOrdered(f, a, b);
    };
    switch (f.Code) {
    case 6:
        AskText(f, prompts, "{FITS Header}", "EPOCH = 2000.0");
        return;
    case 58:
        AskText(f, prompts, "{Formula}", "v + 100");
        return;
    case 14:
        if (prompts.One({.Caption = AskCaption("{Saturation} ? "),
                         .Minimum = -1,
                         .Maximum = kHuge,
                         .Start = f.Param1Or(-1),
                         .Remember = remember},
                        a))
            f.SetParam(1, a);
        return;
    case 81:
        if (prompts.One({.Caption = AskCaption("{Angle} ?"),
                         .Label = "°",
                         .Minimum = -360,
                         .Maximum = 360,
                         .Start = f.Param1Or(0),
                         .Step = 0.5,
                         .RealAllowed = true,
                         .Remember = remember},
                        a))
            f.SetParam(1, a);
        return;
    case 18:
        two({.Caption = AskCaption("{Sigma}, {Opacity} ?"),
             .Minimum1 = 0.2,
             .Maximum1 = 100,
             .Start1 = f.Param1Or(0.7),
             .Step1 = 0.1,
             .Minimum2 = 0,
             .Maximum2 = 100,
             .Start2 = f.Param2Or(100),
             .Step2 = 1,
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 21:
    case 22:
        // P1 is the size and P2 the Circle box as 0 or 1. The size starts from the stored P1, the
        // box from 0, and Remember is on here in either case.
        two({.Caption = AskCaption("{Size} ?"),
             .Minimum1 = 3,
             .Maximum1 = 99,
             .Start1 = f.Param1Or(3),
             .Step1 = 2,
             .Minimum2 = 0,
             .Maximum2 = 1,
             .Start2 = 0,
             .Step2 = 1,
             .Remember = true,
             .CheckBox = true,
             .CheckBoxCaption = Translate("Circle")});
        return;
    case 26:
        // The two limits are stored as entered: a lower limit above the upper one is not swapped,
        // unlike in the coordinate ranges that use twoOrdered.
        two({.Caption = AskCaption("{Min , Max  Visualization range ?}"),
             .Minimum1 = -kHuge,
             .Maximum1 = kHuge,
             .Start1 = f.Param1Or(0),
             .Step1 = 1,
             .Minimum2 = -kHuge,
             .Maximum2 = kHuge,
             .Start2 = f.Param2Or(10000),
             .Step2 = 1,
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 27:
        two({.Caption = AskCaption("{Visualization percentage}"),
             .Minimum1 = 0,
             .Maximum1 = 100,
             .Start1 = f.Param1Or(5),
             .Step1 = 0.1,
             .Minimum2 = 0,
             .Maximum2 = 100,
             .Start2 = f.Param2Or(99.5),
             .Step2 = 0.1,
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 55:
        two({.Caption = AskCaption("{Visualization sigma}"),
             .Minimum1 = -5,
             .Maximum1 = 1000,
             .Start1 = f.Param1Or(-1.5),
             .Step1 = 0.1,
             .Minimum2 = -1000,
             .Maximum2 = 5,
             .Start2 = f.Param2Or(15),
             .Step2 = 0.1,
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 43:
    case 45:
        // The prompt starts from the selection's columns, or from the full width when nothing is
        // selected: 0 and 999 for an image 1000 pixels wide. Stored parameters are not used as the
        // start, and Remember is on only when there is a selection.
        twoOrdered({.Caption = " Min X , Max X ? ",
                    .Minimum1 = 0,
                    .Maximum1 = static_cast<double>(c.W1),
                    .Start1 = static_cast<double>(c.X1),
                    .Minimum2 = 1,
                    .Maximum2 = static_cast<double>(c.W1),
                    .Start2 = static_cast<double>(c.X2),
                    .Remember = c.HasRect});
        return;
    case 44:
    case 46:
        // The same for rows, with the height as the limit.
        twoOrdered({.Caption = " Min Y , Max Y ? ",
                    .Minimum1 = 0,
                    .Maximum1 = static_cast<double>(c.H1),
                    .Start1 = static_cast<double>(c.Y1),
                    .Minimum2 = 1,
                    .Maximum2 = static_cast<double>(c.H1),
                    .Start2 = static_cast<double>(c.Y2),
                    .Remember = c.HasRect});
        return;
    case 47:
        // A shift may go as far as the last column or row in either direction. Without an image
        // that is 29999 pixels each way.
        two({.Caption = " Delta X , Delta Y ? ",
             .Minimum1 = -static_cast<double>(c.W1),
             .Maximum1 = static_cast<double>(c.W1),
             .Start1 = f.Param1Or(0),
             .Minimum2 = -static_cast<double>(c.H1),
             .Maximum2 = static_cast<double>(c.H1),
             .Start2 = f.Param2Or(0),
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 49:
        two({.Caption = AskCaption("{Minimum threshold , new value ?}"),
             .Minimum1 = -kHuge,
             .Maximum1 = kHuge,
             .Start1 = f.Param1Or(0),
             .Minimum2 = -kHuge,
             .Maximum2 = kHuge,
             .Start2 = f.Param2Or(0),
             .Remember = remember});
        return;
    case 50:
        two({.Caption = AskCaption("{Maximum threshold , new value ?}"),
             .Minimum1 = -kHuge,
             .Maximum1 = kHuge,
             .Start1 = f.Param1Or(65535),
             .Minimum2 = -kHuge,
             .Maximum2 = kHuge,
             .Start2 = f.Param2Or(65535),
             .Remember = remember});
        return;
    case 56: {
        double cx = f.Param2Or(c.Px);
        double cy = f.Param3Or(c.Py);
        // A centre of exactly 0, 0 counts as not given, also when it comes from stored parameters.
        // It becomes the middle of the image, 499.5 for a width of 1000, or -1 when there is no
        // image. If only one of the two is 0, both are kept.
        if (cx == 0 && cy == 0) {
            cx = image != nullptr ? (image->Width() - 1) / 2.0 : -1;
            cy = image != nullptr ? (image->Height() - 1) / 2.0 : -1;
        }
        // Built here and not as a row of kManyRows because the starts depend on the image. The
        // order of the fields gives P1 the angle, P2 the X and P3 the Y of the centre, which
        // matches the Param2Or and Param3Or above.
        TAskManySetup setup{.Caption = AskCaption("{Angle},  X,Y"),
                            .Fields = {{f.Param1Or(0), -360, 360, 0.5, false},
                                       {cx, 0, 0, 0.5, false},
                                       {cy, 0, 0, 0.5, false}},
                            .Remember = remember,
                            .AngleCentre = true};
        // Only an image with a WCS solution has a north angle to show; the hint gives it with its
        // sign reversed.
        if (image != nullptr && image->HasWcs) setup.Hint = vcl::Format("( %4.2f° )", {-image->NorthAngle()});
        std::vector<double> values;
        if (!AskPrompts().AskMany(setup, values)) {
            prompts.Cancel();
            return;
        }
        for (size_t i = 0; i < values.size(); ++i)
            f.SetParam(static_cast<int32_t>(i) + 1, values[i]);
        return;
    }
    case 74:
        if (prompts.Two({.Caption = AskCaption("{Binning} ?"),
                         .Minimum1 = 1,
                         .Maximum1 = 8,
                         .Start1 = 2,
                         .Step1 = 1,
                         .Minimum2 = 0,
                         .Maximum2 = 1,
                         .Start2 = 0,
                         .Step2 = 1,
                         .RealAllowed1 = true,
                         .Remember = remember,
                         .CheckBox = true,
                         .CheckBoxCaption = Translate("Average")},
                        a, b)) {
            // Taking off 0.1 first makes a half go down: 2.5 turns into 2.4 and rounds to 2, while
            // 3 turns into 2.9 and stays 3. Anything that rounds to 1 is raised to 1.5 in the next
            // line, so P1 is 1.5 or a whole number from 2 up.
            double n = RoundClamped(a - 0.1);
            f.SetParam(1, n < 1.5 ? 1.5 : n);
            f.SetParam(2, RoundClamped(b));
        }
        return;
    case 76:
        AskStarParams(f, prompts, kRemoveStarsRow, 4);
        return;
    case 100:
        AskStarParams(f, prompts, kCompressStarsRow, 5);
        return;
    case 90:
        // Starts from X2r, so without a selection both fields begin at 0 and not at the full width
        // as for codes 43 and 45. Remember is off, which leaves the selection as the only source
        // of the start.
        twoOrdered({.Caption = " X1 , X2 ? ",
                    .Minimum1 = 0,
                    .Maximum1 = static_cast<double>(c.W1),
                    .Start1 = static_cast<double>(c.X1),
                    .Minimum2 = 0,
                    .Maximum2 = static_cast<double>(c.W1),
                    .Start2 = static_cast<double>(c.X2r),
                    .Remember = false});
        return;
    case 91:
        // The same for rows, with Y2r as the second start.
        twoOrdered({.Caption = " Y1 , Y2 ? ",
                    .Minimum1 = 0,
                    .Maximum1 = static_cast<double>(c.H1),
                    .Start1 = static_cast<double>(c.Y1),
                    .Minimum2 = 0,
                    .Maximum2 = static_cast<double>(c.H1),
                    .Start2 = static_cast<double>(c.Y2r),
                    .Remember = false});
        return;
    case 93:
        two({.Caption = AskCaption("{Hue and Saturation} ?"),
             .Minimum1 = -180,
             .Maximum1 = 180,
             .Start1 = f.Param1Or(0),
             .Step1 = 1,
             .Minimum2 = -100,
             .Maximum2 = 100,
             .Start2 = f.Param2Or(0),
             .Step2 = 1,
             .RealAllowed1 = true,
             .RealAllowed2 = true,
             .Remember = remember});
        return;
    case 101:
        // The second value is shown as a check box and stored in P2 as 0 or 1. Both values start
        // from the stored parameters when these are used.
        two({.Caption = AskCaption("{Stars}  /  {Optical distortions} ?"),
             .Minimum1 = 20,
             .Maximum1 = 100,
             .Start1 = f.Param1Or(50),
             .Step1 = 1,
             .Minimum2 = 0,
             .Maximum2 = 1,
             .Start2 = f.Param2Or(0),
             .Step2 = 1,
             .Remember = remember,
             .CheckBox = true});
        return;
    default:
        AskDialogParams(f, prompts, document);
        return;
    }
}

} // namespace

void TIPFilter::AskArithmeticParams(TAImage*, TAstroDocument*, int32_t pointerX, int32_t pointerY)
{
    // Expects Code to have a row in kArithmeticRows, which AskParams checks beforehand. The helper
    // is const because only its starts are used; the cancel is recorded further down, together
    // with AskOnApply.
    const TFilterPrompts prompts(*this);
    TAskOneSetup setup;
    for (const TArithmeticRow& row : kArithmeticRows)
        if (InCodes(row.Codes, Code)) {
            double start = row.Start;
            // The row prompt takes the pointer's Y and the column prompt its X. A stored P1 still
            // goes before either, as neither row is marked Fixed.
            if (Code == 8) start = pointerY;
            if (Code == 9) start = pointerX;
            setup = {.Caption = AskCaption(row.Caption),
                     .Label = std::string(row.Label),
                     .Minimum = row.Minimum,
                     .Maximum = row.Maximum,
                     .Start = row.Fixed ? start : prompts.Start(1, start),
                     .Step = row.Step,
                     .RealAllowed = row.Real,
                     .Remember = prompts.Remember(),
                     .HelpContext = FilterPromptHelpContext(Code)};
        }
    double value = setup.Start;
    const bool ok = AskPrompts().AskOne(setup, value);
    // The stored values serve as starts for one round of asking only. The flag may be dropped only
    // here, after the setup above has read it, and it is dropped on a cancel too.
    UseStoredParams = false;
    Cancelled = true;
    if (ok) {
        Cancelled = false;
        SetParam(1, value);
    } else {
        // P1 keeps its earlier value, and the operation is marked as having to ask again when
        // applied.
        AskOnApply = -1;
    }
}

void TIPFilter::ChooseSecondImage()
{
    // The four codes spared here are those with a case in AskMergeParams, whose stored numbers
    // must survive as starting values. A code added to that switch has to be added here too, or
    // its parameters are unset before they are asked.
    if (Code != 68 && Code != 69 && Code != 89 && Code != 104) Clear();
    // A stored file name is dropped in every case, so the second image is always chosen anew.
    TextParam = kVoidText;
    IOVMasterImages* images = CommandSlot<IOVMasterImages>();
    // With no image to choose from, the choice is put off and not cancelled: AskOnApply becomes -1
    // while Cancelled stays off. That lets an operation be recorded first and given its second
    // image when it is applied.
    if (images == nullptr || images->Count() == 0) {
        AskOnApply = -1;
        return;
    }
    IFormSelect* select = vcl::TFormFactory<IFormSelect>::Ensure();
    // The tests run from left to right, so Execute is called only on an existing form and Chosen
    // only after OK.
    if (select != nullptr && select->Execute(nullptr, Translate(FilterKindName(Code)), false) == vcl::mrOk &&
        select->Chosen() != nullptr) {
        // Only the file name is kept, without its folder.
        TextParam = std::string(ExtractFileName(select->Chosen()->GetFileName()));
        return;
    }
    // A cancelled choice sets both flags, unlike the case above where there was nothing to choose
    // from.
    AskOnApply = -1;
    Cancelled = true;
}

void TIPFilter::AskMergeParams()
{
    // Runs after ChooseSecondImage even when that choice was cancelled. It sets Cancelled and
    // never resets it, so an earlier cancel stays in force however these prompts end.
    TFilterPrompts prompts(*this);
    bool ok = true;
    switch (Code) {
    case 69: {
        IFormAlign* align = vcl::TFormFactory<IFormAlign>::Ensure();
        if (align != nullptr) align->ForgetDocuments();
        if (UseStoredParams) {
            std::array<double, 9> values{};
            for (int32_t n = 1; n <= 9; ++n)
                values[static_cast<size_t>(n - 1)] = GetParam(n);
            // The stored values go to the shared align engine and not to the form, and they must
            // be there before ShowModal.
            GlobalAlign().SetParameters(values);
        }
        ok = align != nullptr && align->ShowModal() == vcl::mrOk;
        if (ok) {
            // P1 is the method and the form's eight other values follow it: values[0] goes to P2
            // and values[7] to P9.
            SetParam(1, align->Method());
            const std::array<double, 8> values = align->Parameters();
            for (int32_t n = 2; n <= 9; ++n)
                SetParam(n, values[static_cast<size_t>(n - 2)]);
        }
        break;
    }
    case 68: {
        double value = 0;
        ok = prompts.One({.Caption = AskCaption("{Weighted average} ? "),
                          .Label = "%",
                          .Minimum = 0,
                          .Maximum = 100,
                          .Start = Param1Or(50),
                          .Step = 1,
                          .RealAllowed = true,
                          .Remember = prompts.Remember()},
                         value);
        if (ok) SetParam(1, value);
        break;
    }
    case 89:
        // Two kinds of record share this code. A stored P2 with an unset P3 means the short kind
        // with just two coefficients, which gets a two-value prompt. Any other stored set, and
        // asking from scratch, goes to the merge dialog with its nine parameters.
        if (UseStoredParams && GetParam(3) == kUnsetParam && GetParam(2) != kUnsetParam) {
            double a = 0, b = 0;
            ok = prompts.Two({.Caption = "C1, C2 ?",
                              .Minimum1 = -1e15,
                              .Maximum1 = 1e15,
                              .Start1 = Param1Or(1),
                              .Step1 = 0.01,
                              .Minimum2 = -1e15,
                              .Maximum2 = 1e15,
                              .Start2 = Param2Or(1),
                              .Step2 = 0.01,
                              .RealAllowed1 = true,
                              .RealAllowed2 = true,
                              .Remember = prompts.Remember()},
                             a, b);
            if (ok) {
                SetParam(1, a);
                SetParam(2, b);
            }
        } else {
            if (UseStoredParams) {
                TMergeParameters values{};
                for (int32_t n = 1; n <= 9; ++n)
                    values[static_cast<size_t>(n - 1)] = GetParam(n);
                // The merge dialog works on shared parameters, so the stored ones are put there
                // before it opens. The same set is read back after OK.
                SetMergeParameters(values);
            }
            ok = AskMergeParameters();
            if (ok) {
                const TMergeParameters values = GetMergeParameters();
                for (int32_t n = 1; n <= 9; ++n)
                    SetParam(n, values[static_cast<size_t>(n - 1)]);
            }
        }
        break;
    case 104: {
        double a = 0, b = 0;
        // P1 is a number from 10 to 100 and P2 a check box stored as 0 or 1.
        ok = prompts.Two({.Caption = AskCaption("{Stars}  /  {Optical distortions} ?"),
                          .Minimum1 = 10,
                          .Maximum1 = 100,
                          .Start1 = Param1Or(40),
                          .Step1 = 5,
                          .Minimum2 = 0,
                          .Maximum2 = 1,
                          .Start2 = Param2Or(0),
                          .Step2 = 1,
                          .Remember = prompts.Remember(),
                          .CheckBox = true},
                         a, b);
        if (ok) {
            SetParam(1, a);
            SetParam(2, b);
        }
        break;
    }
    default:
        // The other two-image operations have no numbers to ask. Returning here leaves the flags
        // as ChooseSecondImage set them.
        return;
    }
    if (!ok) {
        // The one- and two-value prompts have set Cancelled already; the align and merge dialogs
        // do not go through the helper and depend on this line.
        Cancelled = true;
        AskOnApply = -1;
    }
}

void TIPFilter::AskParams(TAImage* image, TAImage*, TAstroDocument* document, int32_t code)
{
    // Both results are reset here because Clear does not touch them, and a filter asked a second
    // time would otherwise keep the outcome of the first.
    AskOnApply = 0;
    Cancelled = false;
    // Must be set before any prompt: the helpers take the table row, the help page and the dialog
    // from the member Code, not from the argument.
    Code = static_cast<uint8_t>(code);
    // Stored parameters are kept as starting values. Otherwise everything is unset first, so that
    // numbers of an earlier operation cannot remain in parameters the new one does not ask.
    if (!UseStoredParams) Clear();
    const TAskContext c = AskContextOf(image, document);

    // Clamp minimum and maximum ask their threshold and their new value
    // together: with the threshold alone the new value would stay unset.
    if (IsArithmeticCode(code)) {
        AskArithmeticParams(image, document, c.Px, c.Py);
        return;
    }
    // The second image is chosen before the numbers are asked, because the choice clears the
    // parameters of most codes and would wipe answers given earlier.
    if (FilterKindIsImageOperation(code)) {
        ChooseSecondImage();
        AskMergeParams();
        return;
    }
    if (!AsksNothing(code)) AskRowParams(*this, image, document, c);
    // The starts are read from this flag during the prompts, so it is dropped only after them; the
    // next round begins from cleared parameters unless the caller sets it again.
    UseStoredParams = false;
    // The prompts above report a cancel through Cancelled alone, and this turns it into the mark
    // that the parameters are still missing.
    if (Cancelled) AskOnApply = -1;
}

} // namespace ov
