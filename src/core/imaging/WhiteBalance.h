#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;

// The white balance of a colour image: each channel becomes (channel - bias)
// x scale + offset, the offset being the green bias, so that every black
// point lands on green's and every scale is relative to green. The estimates
// work on up to 30000 sorted samples per channel taken at the same places in
// the three planes. The image operation is TAImage::WhiteBalance:
//
//   TWhiteBalance wb;
//   wb.Reset();
//   image.WhiteBalance(nullptr, kWhiteBalanceWhitePoint, kBiasSkyBackground, wb);
//   // wb now holds the scales and biases applied

// Scale estimates, in the order of the demosaic dialog's list.
enum : int32_t
{
    kWhiteBalanceAverage = 0,
    kWhiteBalanceAdaptive = 1,
    kWhiteBalanceHistogram = 2,
    kWhiteBalanceWhitePoint = 3,
    kWhiteBalanceNone = 4,
    kWhiteBalanceUser = 5,
};
// Bias (black point) estimates.
enum : int32_t
{
    kBiasRGB = 0,
    kBiasSkyBackground = 1,
    kBiasAverage = 2,
    kBiasMinimum = 3,
    kBiasNone = 4,
    kBiasUser = 5,
};

struct TWhiteBalance
{
    float ScaleR = 1.0f;
    float ScaleG = 1.0f;
    float ScaleB = 1.0f;
    float BiasR = 0.0f;
    float BiasG = 0.0f;
    float BiasB = 0.0f;
    // The common black point the channels are moved to: BiasG.
    float Offset = 0.0f;

    void SetScales(float r, float g, float b);
    // Sets the biases, then UpdateOffset.
    void SetBiases(float r, float g, float b);
    void UpdateOffset() { Offset = BiasG; }
    // Scales 1, biases and offset 0.
    void Reset();
};

// The samples of the three channels, each sorted ascending; N is the
// shortest list's length.
struct TChannelSamples
{
    std::span<const float> R;
    std::span<const float> G;
    std::span<const float> B;
    int32_t N;
};

// A robust low level of a sorted list: 0 below 5 samples, else max(q20 -
// 0.95 (q50 - q20), q03) (indexes computed in single precision).
float SampleLowLevel(std::span<const float> sorted, int32_t n);

// The biases by Mode (kBias...), rounded to whole numbers unless Reference
// holds float data; Reference's planes give the sky backgrounds. An unknown
// mode leaves the record alone; every other one ends with SetBiases.
void WhiteBalanceBias(const TChannelSamples& samples, TAImage& reference, int32_t mode, TWhiteBalance& wb);
// The scales by Mode (kWhiteBalance...) from the levels less the biases;
// fewer than 4 samples leave the record alone, kWhiteBalanceUser keeps its
// scales, kWhiteBalanceNone and unknown modes set 1, 1, 1.
void WhiteBalanceScale(const TChannelSamples& samples, int32_t mode, TWhiteBalance& wb);
// Scales relative to green: each level raised to at least 0.001, scale R =
// lG / lR and scale B = lG / lB rounded to 0.001, scale G = 1.
void WhiteBalanceFromLevels(TWhiteBalance& wb, float levelR, float levelG, float levelB);

} // namespace ov
