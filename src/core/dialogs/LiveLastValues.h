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

    // Points per row is stored by every close, the others by OK.
    struct TRemGradient
    {
        double Smooth = 0.4;
        double Opacity = 100.0;
        bool Divide = false;
        int32_t PointsPerRow = 9;
    } RemGradient;

    struct TRemGradAdapt
    {
        double LowPass = 50.0;
        bool Divide = false;
    } RemGradAdapt;

    struct TEdgeDetection
    {
        double Width = 1.0;
        // Sobel, Prewitt, Freeman, Kirsch: 0 .. 3.
        int32_t Operator = 0;
    } EdgeDetection;

    struct TGradient
    {
        double Sigma = 2.5;
        double Radius = 2.0;
        double Angle = 45.0;
        bool Laplacian = false;
        bool Visualize = true;
    } Gradient;

    struct TIsoph
    {
        double Min = 0.0;
        double Max = 65535.0;
        double Step = 100.0;
        bool Mono = false;
        // The first dialog with a document on 0 .. 255 data starts from
        // levels that suit them.
        bool FirstUse = true;
    } Isoph;

    struct TMerge
    {
        // The four step operators (0 "+", 1 "-", 2 "x", 3 "/") and values,
        // and the operation's index in the list (0 "Add image").
        std::array<int32_t, 4> Ops{0, 2, 0, 2};
        std::array<double, 4> Factors{0.0, 1.0, 0.0, 1.0};
        int32_t Mode = 0;
    } Merge;

    struct TAverage
    {
        // The first image's percent.
        double Weight = 50.0;
    } Average;

    struct TPaste
    {
        double Opacity = 100.0;
        int32_t Mode = 0;
    } Paste;

    struct TMosaic
    {
        int32_t BorderX = 10;
        int32_t BorderY = 10;
        bool FadeBorder = true;
        bool Realtime = false;
    } Mosaic;

    struct TLarSek
    {
        double DeltaR = 1.0;
        double Angle = 10.0;
    } LarSek;

    struct TComet
    {
        double Radius = 100.0;
        double Exponent = 1.0;
        // 0 .. 5 as the model's radio buttons stand.
        int32_t Type = 0;
        bool Fade = false;
        bool Visualize = false;
    } Comet;

    struct TCompress
    {
        double Strength = 50.0;
        double Angle = 90.0;
        bool Mark = false;
        bool Elongation = false;
        bool Adaptive = false;
    } Compress;

    struct TRemoveStars
    {
        bool Mark = false;
        double Size = 100.0;
        bool AdaptiveSize = true;
        bool Gradient = false;
    } RemoveStars;

    struct TBlooming
    {
        bool FullCorrection = true;
        bool Vertical = true;
        bool AutoSaturation = true;
        double Saturation = 65535.0;
    } Blooming;

    struct THot
    {
        double Strength = 30.0;
        // 1 one pixel, 2 group, 3 Bayer.
        int32_t Mode = 1;
    } Hot;

    struct TRemoveEdge
    {
        int32_t Width = 40;
        bool Vertical = false;
        bool Free = false;
    } RemoveEdge;

    struct TRemoveSpot
    {
        double Opacity = 100.0;
    } RemoveSpot;

    // Percentages of levels 1 .. 4: all 0 leaves the image as it is.
    struct TWavelet
    {
        std::array<double, 4> Noise{};
        std::array<double, 4> Gain{};
        double Opacity = 100.0;
    } Wavelet;
};

TLiveLastValues& LiveLastValues();
void ResetLiveLastValues();

} // namespace ov
