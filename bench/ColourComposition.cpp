/*
 * Compares the program's colour composition with OpenCV by timing both on shared input. Two input
 * sets, one for the trichromy and one for the luminance work, are built on first use and then live
 * until the program ends, and each serves one benchmark of the program's code and one of OpenCV.
 * The benchmarks fetch their inputs and prepare wrappers, matrices and scalings before the timed
 * loop. Paired benchmarks report the same number of bytes per pass, so their rates can be read
 * side by side. Wall-clock time is measured, which also stays meaningful when work is spread over
 * threads.
 */
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "documents/drawing/TImg32.h"
#include "imaging/LumCombine.h"
#include "imaging/Trichromy.h"
#include "vcl/TBitmap.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <vector>

// The colour composition dialogs' preview updates on 4096 x 4096 images,
// each beside the OpenCV pipeline doing the same work:
// - trichromy: red and blue registered by a turn and shift, a full 3 x 3
//   channel matrix, then the composite rendered into a 32-bit bitmap;
//   OpenCV: warpAffine twice, merge, cv::transform, scaling to bytes and LUT;
// - LRGB in LAB: the luminance with the colour of a 32-bit picture; OpenCV:
//   cvtColor to Lab, the L channel replaced (split, merge) and back.

namespace {

struct TTrichromyInputs
{
    ov::TAImage Red, Green, Blue;
    ov::TAlignMatrix RedMatrix, BlueMatrix;
    TTrichromyInputs()
    {
        // The pairs hold pointers so that the loop fills the members themselves and not copies;
        // separate seeds keep the three planes from being equal.
        for (auto [image, seed] : {std::pair{&Red, 1u}, std::pair{&Green, 2u}, std::pair{&Blue, 3u}}) {
            image->Resize(kBenchSide, kBenchSide, false);
            FillRandom(*image->Main, seed);
        }
        // Red and blue get different registrations, while green has none and is the frame they are
        // brought to.
        RedMatrix.SetRotation(0.004, 3.0, -2.0, kBenchSide, kBenchSide);
        BlueMatrix.SetRotation(-0.003, -1.5, 2.5, kBenchSide, kBenchSide);
    }
};

TTrichromyInputs& Inputs()
{
    // Filling the planes is slow, so the first call has to stay outside a timed loop.
    static TTrichromyInputs inputs;
    return inputs;
}

// No entry is zero, so each output channel needs all three inputs. The OpenCV side reads the same
// nine values row by row.
const ov::TColorMatrix kFullMatrix{{1.1f, -0.05f, 0.02f, -0.03f, 1.0f, 0.04f, 0.01f, -0.06f, 0.9f}};

void ColourComposition_TrichromyPreview(benchmark::State& state)
{
    TTrichromyInputs& in = Inputs();
    ov::TAImage dest;
    dest.Resize(kBenchSide, kBenchSide, true);
    // These display limits are repeated by hand in the convertTo call of the OpenCV benchmark;
    // change both together.
    dest.SetLevels(10000.0f, 60000.0f, 0);
    ov::vcl::TBitmap bitmap(kBenchSide, kBenchSide, ov::vcl::TPixelFormat::pf32bit);
    for (auto _ : state) {
        dest.Trichromy(&in.Red, &in.Green, &in.Blue, kFullMatrix, in.RedMatrix, in.BlueMatrix, false);
        dest.DrawBitmap32(bitmap);
        benchmark::ClobberMemory();
    }
    // Twelve bytes per pixel stand for the three float planes read.
    state.SetBytesProcessed(state.iterations() * kBenchCount * 12);
}
BENCHMARK(ColourComposition_TrichromyPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TLrgbInputs
{
    ov::TAImage Luminance;
    ov::TImg32 Picture{false};
    TLrgbInputs()
    {
        Luminance.Resize(kBenchSide, kBenchSide, false);
        FillRandom(*Luminance.Main, 4);
        Picture.SetSize(kBenchSide, kBenchSide);
        FillSurfacePattern(Picture);
    }
};

TLrgbInputs& LrgbInputs()
{
    static TLrgbInputs inputs;
    return inputs;
}

void ColourComposition_LrgbLab(benchmark::State& state)
{
    TLrgbInputs& in = LrgbInputs();
    ov::TAImage dest;
    dest.Resize(kBenchSide, kBenchSide, true);
    const ov::TAlignMatrix identity;
    for (auto _ : state) {
        ov::LumCombine(dest, in.Luminance, in.Picture, identity, 5000.0f, 60000.0f, ov::kLrgbLab, 5.0f);
        benchmark::ClobberMemory();
    }
    // Four bytes per pixel is a nominal figure, the size of one 32-bit value; the OpenCV peer uses
    // it too, so the two rates compare.
    state.SetBytesProcessed(state.iterations() * kBenchCount * 4);
}
BENCHMARK(ColourComposition_LrgbLab)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

cv::Mat AffineOf(const ov::TAlignMatrix& m)
{
    // OpenCV wants two rows of three, with the shift in the last column.
    return (cv::Mat_<double>(2, 3) << m.A11, m.A12, m.TX, m.A21, m.A22, m.TY);
}

void ColourComposition_OpenCvTrichromy(benchmark::State& state)
{
    TTrichromyInputs& in = Inputs();
    const cv::Mat red = WrapPlane(*in.Red.Main), green = WrapPlane(*in.Green.Main),
                  blue = WrapPlane(*in.Blue.Main);
    const cv::Mat redAffine = AffineOf(in.RedMatrix), blueAffine = AffineOf(in.BlueMatrix);
    const cv::Matx33f matrix(kFullMatrix.M.data());
    // The table maps each byte to itself, so it adds the cost of a display lookup without altering
    // the picture.
    cv::Mat lut(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i)
        lut.at<uint8_t>(i) = static_cast<uint8_t>(i);
    cv::Mat alignedRed, alignedBlue, merged, mixed, bytes, shown;
    for (auto _ : state) {
        // WARP_INVERSE_MAP makes OpenCV take the matrix as leading from output to source, with no
        // inversion: with no turn and TX = 3, output column 10 reads source column 13.
        cv::warpAffine(red, alignedRed, redAffine, red.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
        cv::warpAffine(blue, alignedBlue, blueAffine, blue.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
        // Copying a cv::Mat copies only its header, so building this vector moves no pixels.
        const std::vector<cv::Mat> planes{alignedBlue, green, alignedRed};
        cv::merge(planes, merged);
        cv::transform(merged, mixed, matrix);
        // This maps 10000 to 0, 35000 to about 127.5 before rounding and 60000 to 255; values
        // outside the limits saturate at 0 or 255.
        mixed.convertTo(bytes, CV_8UC3, 255.0 / 50000.0, -10000.0 * 255.0 / 50000.0);
        cv::LUT(bytes, lut, shown);
        benchmark::DoNotOptimize(shown.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBenchCount * 12);
}
BENCHMARK(ColourComposition_OpenCvTrichromy)->Unit(benchmark::kMillisecond)->UseRealTime();

void ColourComposition_OpenCvLab(benchmark::State& state)
{
    TLrgbInputs& in = LrgbInputs();
    // The Mat only points at the picture's pixels, so the picture has to outlive it, which the
    // static inputs ensure.
    const cv::Mat picture(kBenchSide, kBenchSide, CV_8UC4, in.Picture.Pixels);
    cv::Mat rgb;
    cv::cvtColor(picture, rgb, cv::COLOR_BGRA2BGR);
    // For float input OpenCV's Lab conversion expects colours in 0 .. 1.
    rgb.convertTo(rgb, CV_32FC3, 1.0 / 255.0);
    const cv::Mat luminance = WrapPlane(*in.Luminance.Main);
    cv::Mat lightness;
    // L runs from 0 to 100 in float Lab, so 65535 becomes 100 and 32767.5 becomes 50.
    luminance.convertTo(lightness, CV_32F, 100.0 / 65535.0);
    cv::Mat lab, back;
    std::vector<cv::Mat> channels;
    for (auto _ : state) {
        cv::cvtColor(rgb, lab, cv::COLOR_BGR2Lab);
        cv::split(lab, channels);
        channels[0] = lightness;
        cv::merge(channels, lab);
        cv::cvtColor(lab, back, cv::COLOR_Lab2BGR);
        benchmark::DoNotOptimize(back.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBenchCount * 4);
}
BENCHMARK(ColourComposition_OpenCvLab)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
