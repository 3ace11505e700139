#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The values each live dialog shows when it opens: its last-used values,
// kept for the rest of the run and never written to a file. A dialog reads
// them when it binds its document and writes them only on OK, so a dialog
// closed without OK leaves them as they were. The fields hold the values at
// program start; tests start from them with ResetLiveLastValues.
struct TLiveLastValues
{
    struct TGauss
    {
        double Sigma = 2.0;
        double Opacity = 100.0;
    } Gauss;

    // Low pass and high pass keep a set each.
    struct TLowPass
    {
        double Strength = 20.0;
        // The edit's value, also while the box is off.
        double Adaptive = 50.0;
        bool AdaptiveOn = false;
        double Opacity = 100.0;
    };
    std::array<TLowPass, 2> LowPass;

    struct TUMask
    {
        double Sigma = 1.2;
        double Coefficient = 2.6;
        double Adaptive = 0.0;
    } UMask;

    // A level that was off at OK is stored as 0.
    std::array<double, 4> MultiScaleHP{};

    struct TMultiLowpass
    {
        std::array<double, 3> Levels{};
        double Opacity = 90.0;
    } MultiLowpass;

    struct TDenoise
    {
        double Sigma = 0.7;
        double Opacity = 80.0;
        // The kernel list's item: kernel 1 .. 3 is item 0 .. 2.
        int32_t KernelIndex = 0;
    } Denoise;

    struct TLocalHisto
    {
        double Radius = 20.0;
        double Strength = 10.0;
        double Opacity = 100.0;
        bool Approx = true;
    } LocalHisto;

    // A level that was off at OK is stored as 0.
    struct TMultiDenoise
    {
        std::array<double, 3> Levels{};
        double Opacity = 80.0;
    } MultiDenoise;
};

TLiveLastValues& LiveLastValues();
void ResetLiveLastValues();

} // namespace ov
