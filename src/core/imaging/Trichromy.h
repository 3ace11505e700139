#pragma once

#include <array>

namespace ov {

class TBWImage;
struct TAlignMatrix;

// Trichromy: three mono exposures through red, green and blue (or cyan,
// magenta and yellow) filters become one colour image; the red and blue ones
// are registered onto the green one by affine transforms that map a source
// point to the destination. The image operations are TAImage::Trichromy,
// AlignChannels, CmyPlanesToRgb, ApplyColorMatrix and ClampToChannelRange,
// and TBWImage::AlignChannelFrom:
//
//   result.Resize(green.Width(), green.Height(), true);
//   result.Trichromy(&red, &green, &blue, TColorMatrix::Identity(), redMatrix, blueMatrix, false);
//   red.ClampToChannelRange(&green, &blue, result);

// (R', G', B') = (m0 R + m1 G + m2 B, m3 R + m4 G + m5 B, m6 R + m7 G + m8 B).
struct TColorMatrix
{
    std::array<float, 9> M{};

    static TColorMatrix Identity() { return {{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}; }
    // The six values off the diagonal are below 1e-6 in magnitude.
    bool IsDiagonal() const;
    // Diagonal, with m0, m4 and m8 strictly within 1e-6 of 1.
    bool IsIdentity() const;
};

// Dest(x, y) = Source.GetBilinear at the inverse of Matrix applied to (x, y),
// rows on all threads; positions outside give Source's out-of-range value.
// Raises "Inverse align matrix" for a singular matrix.
void RotateAndShiftBW(TBWImage& dest, const TBWImage& source, const TAlignMatrix& matrix);

} // namespace ov
