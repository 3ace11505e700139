#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <functional>
#include <string>

namespace ov {

// The isophote dialog ("Isophotes") without its window: contour lines from a
// minimum to a maximum level every step, white or at their level; or, in band
// mode ("Area ..."), the pixels between minimum and maximum with their count
// and sum. An offset track bar (-100 .. 100) shifts the minimum (and in band
// mode the maximum) by percentages of the step from where they were when it
// was last at rest. Calculate proposes round levels from the image's 20 % and
// 98 % points. Opened without a document, the dialog only collects its
// parameters (AskIsophotesParameters). No mask, no Compare. History item 57
// "Isophotes": minimum, maximum, step and monochrome as 1 or 0.
class TIsophEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kMin,
        kMax,
        kStep
    };
    // "Monochrome".
    static constexpr int32_t kMonoBox = 0;
    static const std::array<TLiveParameter, 3> kParameters;

    // Round levels: V itself when |V| < 5 or |V| > 1e9; else V rounded to
    // fewer and fewer digits while it stays within 30 % (12345 -> 10000,
    // 487 -> 500, -250 -> -200, 7 -> 7).
    static double NiceValue(double v);
    // The nearest of 1, 2, 5, 10, 20, 50, ... (48 members; the smaller on a
    // tie); below 1 the nice value of X.
    static double NiceStep(double x);

    TIsophEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownMono();
    // Binds the document; the first time after program start, on 0 .. 255
    // data, minimum 40, maximum 200 and step 80 become the shown and the
    // last-used values: then true, and the window shows them.
    bool TakeFirstUse();

    // The offset bases: minimum and maximum while the offset bar rests.
    double BaseMin = 0.0;
    double BaseMax = 0.0;
    // The offset bar moved to Position (-100 .. 100): the new minimum and
    // maximum (the maximum moves only in band mode).
    struct TLevels
    {
        double Min;
        double Max;
        double Step;
    };
    TLevels OffsetLevels(int32_t position) const;

    // Band mode and its last results.
    bool BandMode = false;
    int64_t BandCount = 0;
    double BandSum = 0.0;
    // Called after each band preview, for the window's result labels.
    std::function<void()> BandShown;
    std::string PixelsText() const;
    std::string SumText() const;

    // Calculate: the levels it proposes from the undo image. While the window
    // writes them (Filling), no preview runs.
    TLevels CalculatedLevels() const;
    bool Filling = false;

protected:
    bool EditPreviews(int32_t index) const override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    void OkWithoutDocument() override { AcceptParameters(); }
    void Accept() override;
    uint8_t HistoryCode() const override { return 57; }
    std::vector<double> HistoryValues() const override;
};

// The four parameters of a recorded isophote operation.
struct TIsophParams
{
    double Min = 0.0;
    double Max = 65535.0;
    double Step = 100.0;
    bool Mono = false;
};

// Shows the isophote dialog modally without a document (the GUI installs it).
using TIsophParameterDialog = std::function<void()>;
void SetIsophParameterDialog(TIsophParameterDialog dialog);

// Asks the isophote parameters for a recorded operation: Given (when set) are
// shown first; false at once while an isophote dialog is open (or none is
// installed), else the modal dialog's OK, after which Params holds what the
// user chose.
bool AskIsophotesParameters(TIsophParams& params, bool given);

} // namespace ov
