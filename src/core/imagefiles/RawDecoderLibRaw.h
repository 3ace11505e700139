#pragma once

#include <cstdint>

namespace ov {

struct TRawDecoderLibrary;

// The raw-decoding library of the DSLR loader, served by LibRaw: its four
// calls with the same shape and the same promises (RawDecoder in ImaFiles.h),
// so the loader does not know which decoder develops its files.
//
//   if (RawDecoderInitializeW(name, mode, wideName) != 0) {
//       RawDecoderTime(&seconds);
//       RawDecoderActivate(&width, &height);
//       RawDecoderFinalize(red, green, blue);   // or (mono, null, null)
//   }
//
// The decoded picture is held between the calls, one at a time for the
// whole process, as the loaders never overlap; a new InitializeW (or
// RawDecoderRelease) drops a picture that was never collected.
//
// The mode bits (RawFiles.h) become LibRaw's parameters: 3 half_size, + 4
// use_camera_wb, + 8 use_auto_wb, + 16 the visible mosaic as stored (no
// black level taken off, no white balance) instead of a developed picture;
// user_qual 3 (AHD) for mode 0, high quality, and 2 (PPG) for mode 1. A
// developed picture is always linear 16-bit (gamma 1/1, no automatic
// brightening) in sRGB primaries, in the sensor's orientation.

// LibRaw's parameters for a decoding mode.
struct TLibRawDevelopment
{
    int32_t HalfSize = 0;
    int32_t UseCameraWB = 0;
    int32_t UseAutoWB = 0;
    int32_t Quality = 0;
    bool Mosaic = false;
};
TLibRawDevelopment LibRawDevelopmentForMode(int32_t mode);

// Decodes the file (the UTF-8 name; the UTF-16 one is not needed here) and
// holds the picture: not 0 when done. 0 when LibRaw is missing or the file
// cannot be decoded.
int32_t RawDecoderInitializeW(const char* name, int32_t mode, const char16_t* wideName);
// The held picture's sides; 0 x 0 without one.
void RawDecoderActivate(int32_t* width, int32_t* height);
// Fills the planes, the bottom row first, and drops the picture: red, green
// and blue (each null to skip it), or a mono plane and two nulls. A mosaic
// asked for as three planes, or a developed picture asked for as one, gives
// what was asked: the mosaic in every plane, the mean of the three colours.
void RawDecoderFinalize(float* first, float* second, float* third);
// The camera clock of the decoded file as written, taken as UTC: seconds
// since 1970-01-01, 0 when the file tells no time.
void RawDecoderTime(double* seconds);
// Drops a held picture.
void RawDecoderRelease();

// Binds the loader's decoder to these calls.
void BindRawDecoderToLibRaw(TRawDecoderLibrary& decoder);

} // namespace ov
