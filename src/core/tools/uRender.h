#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ov {

class TAImage;
class TAPalette;

namespace vcl {
class TBitmap;
}

struct TMeshVertex
{
    float X = 0;
    float Y = 0;
    float Z = 0;
};

struct TMeshQuad
{
    int32_t V0 = 0;
    int32_t V1 = 0;
    int32_t V2 = 0;
    int32_t V3 = 0;
};

struct TMeshOrderKey
{
    int32_t Quad = 0;
    int32_t Depth = 0;
};

struct TMeshScreenVertex
{
    float X = 0;
    float Y = 0;
    int32_t Depth = 0;
    int32_t Shade = 0;
};

// The drawing the simple kinds (points, wire frame, polygons) need, in canvas
// coordinates (y down from the top row). The window implements it over the
// bitmap's canvas.
class IMeshCanvas
{
public:
    virtual ~IMeshCanvas() = default;
    // One pixel 0x00RRGGBB.
    virtual void SetPixel(int32_t x, int32_t y, uint32_t rgb) = 0;
    // A white line from (X0, Y0) to (X1, Y1), the last pixel left out.
    virtual void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    // A triangle filled red and outlined white.
    virtual void Triangle(const std::array<int32_t, 3>& xs, const std::array<int32_t, 3>& ys) = 0;
};

// A height field drawn in perspective: each grid point's height is a display
// brightness 0..255 (0 = no data). Build fills it, Render projects and draws
// it into a whole 32-bit bitmap. No allocation after construction (the
// object is about 2.6 MB: make it on the heap).
//
//   auto mesh = std::make_unique<TMesh>();
//   mesh->BuildFromImage(image, n, n, x - n / 2, y - n / 2, fx, fy, scale);
//   planes.resize(5 * w * h);
//   mesh->Render(view, planes.data(), -angleDeg, 40, 0, 0, 5, 22.5, 4, palette);
class TMesh
{
public:
    static constexpr int32_t kMaxItems = 50000;
    // Grid cells of an image area at most; more rows are cut.
    static constexpr int32_t kMaxCells = 100000;

    TMesh() = default;

    int32_t VertexCount = 0;
    int32_t QuadCount = 0;
    std::array<TMeshVertex, kMaxItems + 1> Vertices{};
    std::array<TMeshQuad, kMaxItems + 1> Quads{};
    std::array<TMeshOrderKey, kMaxItems + 1> Order{};
    std::array<TMeshScreenVertex, kMaxItems + 1> Screen{};

    // Threads of the anti-aliased passes: 0 = min(ThreadCount, 3), else 1..3.
    int32_t Threads = 0;
    // Kinds 1 to 3 draw here; without one they only clear the bitmap.
    IMeshCanvas* Canvas = nullptr;

    // A 39 x 27 test surface.
    void BuildTestPattern();
    // The image area whose lower-left pixel is (X0, Y0), Cols x Rows pixels
    // (rows cut to 100000 div Cols), through the display scale Scale.
    void BuildFromImage(const TAImage& image, int32_t cols, int32_t rows, int32_t x0, int32_t y0, float fracX,
                        float fracY, float scale);
    // Heights row-major, Cols x Rows; grid row 0 lies at the most negative Y.
    void BuildFromHeights(int32_t cols, int32_t rows, float offsetX, float offsetY, const uint8_t* heights);

    // Projects the mesh and draws it into the whole 32-bit bitmap. Planes
    // holds 5 x width x height bytes (kind 5 uses the first plane). Kind 1
    // points, 2 wire frame, 3 polygons, 4 anti-aliased, 5 shaded; others only
    // project.
    void Render(vcl::TBitmap& bitmap, uint8_t* planes, float azimuthDeg, float elevationDeg, float panX,
                float panY, float distance, float fieldOfViewDeg, int32_t kind, const TAPalette& palette);

    // The steps, public for the tests.
    void Project(float az, float el, float panX, float panY, float dist, float fov, int32_t w, int32_t h);
    void RasterizeQuads(uint8_t* plane, int32_t w, int32_t h, float dx, float dy) const;

private:
    void RenderShaded(vcl::TBitmap& bitmap, uint8_t* planes, const TAPalette& palette) const;
    void RenderAntialiased(vcl::TBitmap& bitmap, uint8_t* planes, const TAPalette& palette) const;
    void RenderWithCanvas(vcl::TBitmap& bitmap, int32_t kind) const;

    std::array<uint8_t, kMaxCells> heights_{};
};

// The sRGB curves of IEC 61966-2-1 in single precision.
float SrgbToLinear(float v);
float LinearToSrgb(float v);

// A triangle filled into a byte plane with shades blended by their
// barycentric weights (0.999 of the blend); positions with Y up.
void FillShadedTriangle(const TMeshScreenVertex& a, const TMeshScreenVertex& b, const TMeshScreenVertex& c,
                        float sa, float sb, float sc, uint8_t* plane, int32_t w, int32_t h);
// A line of n + 1 pixels, the shade running from S0 to S1, never above 190.
void DrawShadedLine(const TMeshScreenVertex& p, const TMeshScreenVertex& q, int32_t s0, int32_t s1,
                    uint8_t* plane, int32_t w, int32_t h);

} // namespace ov
