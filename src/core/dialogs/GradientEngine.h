#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The gradient dialog ("Gradient") without its window: the image minus
// itself shifted by a radius along an angle, blurred by a low pass; or the
// Laplacian, for which radius and angle do not count. The shift is shown
// twice, as radius and angle and as dX, dY; either pair follows the other.
// The result is centred on zero: the first preview (and every preview while
// "Adjust visualization" is ticked) shows it with symmetric levels. No mask,
// no Compare. History item 48 "Gradient": sigma, radius, angle and the
// Laplacian as 1 or 0.
class TGradientEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSigma,
        kRadius,
        kAngle
    };
    // "Laplacian" and "Adjust visualization".
    static constexpr int32_t kLaplacianBox = 0;
    static constexpr int32_t kVisualizeBox = 1;
    static const std::array<TLiveParameter, 3> kParameters;

    struct TShift
    {
        double X;
        double Y;
    };
    // dX, dY of a radius and an angle in degrees, in hundredths.
    static TShift ShiftOf(double radius, double angle);
    // The radius of dX, dY in thousandths, and its angle in tenths of a
    // degree within 0 .. 360 (the angle edit's range).
    static double RadiusOf(TShift shift);
    static double AngleOf(TShift shift);

    TGradientEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static bool ShownLaplacian();
    static bool ShownVisualize();
    // Whether a change of parameter Index's edit counts at all: radius and
    // angle do not while the Laplacian is on.
    bool EditCounts(int32_t index) const;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 48; }
    std::vector<double> HistoryValues() const override;

private:
    bool levelsSet_ = false;
};

} // namespace ov
