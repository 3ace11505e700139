#pragma once

#include "dialogs/LiveFilterFrame.h"
#include "imaging/DDPFilter.h"

#include <array>
#include <functional>

namespace ov {

// Whether the last DDP dialog was closed by OK; kept beyond the dialog so
// that a modal use can read it after the form is gone.
bool& DdpAccepted();

// The digital development dialog ("DDP") without its window. Its parameters
// live in the filter options, so they outlast the run: the dialog shows them
// when it is made and OK writes them back, also when the dialog was opened
// without a document only to collect them (AskDdpParameters). The first
// preview sets the display range to the operation's output range 1000..64000;
// later ones keep what the user set meanwhile. No mask: the whole image is
// developed. History item 52 "DDP": gamma, white point, background,
// saturation, white balance, sigma and strength, the last two 0 while the
// high pass is off.
class TDdpEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kBackground,
        kWhitePoint,
        kGamma,
        kSigma,
        kStrength,
        kWhiteBalance,
        kColorStretch
    };
    // The "High pass" check box.
    static constexpr int32_t kHighPassBox = 0;
    static const std::array<TLiveParameter, 7> kParameters;

    TDdpEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    // The high-pass switch as the options hold it, for the box.
    static bool ShownHighPass();
    // The values "Default values" puts in the edits (sigma and strength keep
    // theirs).
    static double DefaultValue(int32_t index);
    static bool HasDefault(int32_t index) { return index != kSigma && index != kStrength; }
    // Whether the white-balance and saturation controls are enabled: without
    // a document or on a colour image.
    bool ColourControlsEnabled() const;
    // The first preview has set the display range.
    bool RangeSet() const { return rangeSet_; }
    // The parameters as the controls hold them.
    TDDPParams Params() const;

protected:
    bool EditPreviews(int32_t index) const override;
    void OkWithoutDocument() override;
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    void Accept() override { DdpAccepted() = true; }
    uint8_t HistoryCode() const override { return 52; }
    std::vector<double> HistoryValues() const override;

private:
    bool rangeSet_ = false;
};

// Shows the DDP dialog modally without a document (the GUI installs it; the
// dialog stores itself in its live-dialog slot while it is open).
using TDdpParameterDialog = std::function<void()>;
void SetDdpParameterDialog(TDdpParameterDialog dialog);

// Asks the DDP parameters for a recorded operation: false at once while a DDP
// dialog is open (or none is installed), else the modal dialog's OK. The
// parameters are then in the filter options.
bool AskDdpParameters();

} // namespace ov
