#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The 2-D affine transform that aligns one image on another:
// (x, y) -> (A11 x + A12 y + TX, A21 x + A22 y + TY). Registration, blinking,
// mosaics, the image transforms and the world-coordinate updates share it.
// W and H below are an image's width and height in pixels; its centre is
// ((W - 1)/2, (H - 1)/2). Angles are radians.
struct TAlignMatrix
{
    double A11 = 1.0;
    double A12 = 0.0;
    double TX = 0.0;
    double A21 = 0.0;
    double A22 = 1.0;
    double TY = 0.0;

    void SetIdentity();
    void SetTranslation(double tx, double ty);
    void AddTranslation(double dx, double dy);
    void SetScale(double s);
    void SetScaleXY(double sx, double sy);
    // A scale by S that keeps the image centre fixed (plain SetScale when W or
    // H is not positive).
    void SetScaleAboutCenter(double s, int32_t w, int32_t h);
    // [cos, sin, TX; -sin, cos, TY]; with W, H > 0 the translation is
    // corrected so that the image centre maps to centre + (TX, TY).
    void SetRotation(double angle, double tx, double ty, int32_t w, int32_t h);
    // [C, S, TX; -S, C, TY].
    void SetSimilarity(double tx, double ty, double c, double s);
    // Turns the result of this transform about the image centre.
    void RotateAboutCenter(double angle, int32_t w, int32_t h);
    // Zooms the result about the image centre by |V| + 1 for V > 0, by
    // 1/(|V| + 1) for V < 0; nothing for 0.
    void ZoomAboutCenter(double v, int32_t w, int32_t h);

    void Apply(double x, double y, double& xOut, double& yOut) const;
    // Without the translation.
    void ApplyLinear(double x, double y, double& xOut, double& yOut) const;
    void ApplyInPlace(double& x, double& y) const;
    // The inverse transform in place. Raises "Inverse align matrix", leaving
    // the transform unchanged, when the determinant is below 1e-12 in
    // magnitude.
    void Invert();

    // The cosine and sine parts of the nearest similarity transform, its
    // scale and its angle.
    double ScaleCos() const;
    double ScaleSin() const;
    double Scale() const;
    double Angle() const;
    // The largest displacement that rotation and scale cause at the corners
    // of a W x H image.
    double MaxEdgeShift(int32_t w, int32_t h) const;
    // Where the image centre moves: Apply(centre) - centre.
    void CenterShift(int32_t w, int32_t h, double& dx, double& dy) const;
    // "%3.1f" of the centre shift in x or y.
    std::string ShiftXText(int32_t w, int32_t h) const;
    std::string ShiftYText(int32_t w, int32_t h) const;
    // The angle in degrees as "%4.2f°"; empty below 0.005° unless Force.
    std::string AngleText(bool force) const;
    // The scale as "%6.4f"; empty within 5e-5 of 1 unless Force.
    std::string ScaleText(bool force) const;

    // Comparisons within 1e-6.
    bool HasRotScale() const;
    bool HasTranslation() const;
    bool IsIdentity() const;
    bool IsPureShift() const;
};

// The centre of a W x H image, each coordinate at least 0.
void ImageCenterOf(int32_t w, int32_t h, double& cx, double& cy);

// M x N: the transform that applies N first and then M.
TAlignMatrix AlignMatrixCompose(const TAlignMatrix& m, const TAlignMatrix& n);

} // namespace ov
