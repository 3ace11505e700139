/*
 * Builds a height mesh from image pixels or a test pattern, projects it in perspective and draws
 * it as points, wires, triangles or a shaded surface. A Build call fills the vertices and quads;
 * Render then calls Project, which derives screen positions, shades and the far-to-near order, and
 * picks a drawing routine that reads them. The surface is painted from back to front, so nearer
 * quads cover farther ones without a depth buffer. Shaded output goes first to byte planes of
 * palette indices, which are turned into colours at the end. Screen rows count upward from the
 * bottom until the canvas code flips them.
 */
#include "tools/uRender.h"

#include "base/ParallelFor.h"
#include "base/display/TAPalette.h"
#include "base/image/TAImage.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <utility>

namespace ov {

namespace {

constexpr float kMeshPi = 3.14159265358979f;
// Vertical shift of each antialiasing pass in fifths of a pixel. Pass k is shifted k fifths
// sideways, so the five samples use five different columns and five different rows within the
// pixel.
constexpr uint8_t kMeshPassOffset[5] = {4, 1, 3, 0, 2};
// Projected positions are bounded before they become integers: a vertex near
// the projection's pole lands at hundreds of millions of pixels, beyond what
// a line or a box may walk and, at narrow fields, beyond int32.
constexpr float kMeshPositionLimit = 1e9f;

int32_t MeshRound(float v)
{
#if defined(__SSE2__)
    // The float converts exactly, so rounding it directly is RoundClamped of
    // its double; NaN gives 0 as there.
    if (std::isnan(v)) return 0;
    // The limits keep the value inside int32, beyond which the conversion has no meaningful
    // result.
    return _mm_cvtss_si32(_mm_set_ss(std::clamp(v, -kMeshPositionLimit, kMeshPositionLimit)));
#else
    return RoundClamped(std::clamp(v, -kMeshPositionLimit, kMeshPositionLimit));
#endif
}

uint8_t MeshByte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// A plane value: Round(V) limited to a byte, for the inner loop of the
// fill (halves to even in the default rounding mode, as Round).
uint8_t MeshPixelByte(float v)
{
    v = std::clamp(v, 0.0f, 255.0f);
#if defined(__SSE2__)
    return static_cast<uint8_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return static_cast<uint8_t>(std::nearbyint(v));
#endif
}

// The quicksort of the order keys, farthest first, pivot in the middle. The
// larger side loops instead of recursing, so the stack stays shallow; the
// parts are disjoint, so the result is the same.
void MeshSortByDepth(TMeshOrderKey* keys, int32_t lo, int32_t hi)
{
    while (lo < hi) {
        int32_t i = lo;
        int32_t j = hi;
        // The depth is copied, not referenced, because the swaps may move the pivot key. The pivot
        // also stops both scans inside the range. Keys of equal depth may change places.
        const int32_t pivot = keys[lo + (hi - lo) / 2].Depth;
        do {
            while (keys[i].Depth > pivot)
                ++i;
            while (keys[j].Depth < pivot)
                --j;
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) MeshSortByDepth(keys, lo, j);
            lo = i;
        } else {
            if (i < hi) MeshSortByDepth(keys, i, hi);
            hi = j;
        }
    }
}

void MeshClearBitmap(vcl::TBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::fill_n(bitmap.Pixels32FromBottom(y), bitmap.Width(), 0u);
}

} // namespace

// Decodes an sRGB value to linear light: 0.5 becomes about 0.214. Values above 1 are not limited.
float SrgbToLinear(float v)
{
    if (v < 0) return 0;
    if (v < 0.04045f) return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The inverse of SrgbToLinear, so 0.214 returns to about 0.5; it does not limit the top either.
float LinearToSrgb(float v)
{
    if (v < 0) return 0;
    if (v < 0.0031308f) return 12.92f * v;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// H must hold Rows * Cols heights, row by row. The grid is centred with integer halves at 0.04 per
// cell: with 39 columns and no offset, column 19 lies at X = 0 and column 0 at -0.76. Building
// starts from zero counts, so an empty size leaves an empty mesh.
void TMesh::BuildFromHeights(int32_t cols, int32_t rows, float offsetX, float offsetY, const uint8_t* h)
{
    VertexCount = 0;
    QuadCount = 0;
    if (cols <= 0 || rows <= 0) return;
    for (int32_t i = 0; i < rows && VertexCount < kMaxItems; ++i)
        for (int32_t j = 0; j < cols && VertexCount < kMaxItems; ++j) {
            TMeshVertex& v = Vertices[VertexCount++];
            v.X = (static_cast<float>(j - cols / 2) - offsetX) * 0.04f;
            v.Y = (static_cast<float>(i - rows / 2) - offsetY) * 0.04f;
            v.Z = h[static_cast<size_t>(i) * cols + j];
        }
    for (int32_t i = 0; i + 1 < rows && QuadCount < kMaxItems; ++i)
        for (int32_t j = 0; j + 1 < cols && QuadCount < kMaxItems; ++j) {
            const int32_t p = i * cols + j;
            // When the vertex limit cut the grid short, a cell whose far corner was not built must
            // be left out, or its quad would refer to vertices of an earlier mesh.
            if (p + cols + 1 >= VertexCount) continue;
            // A cell with four zero heights becomes a hole; one raised corner is enough to keep
            // it.
            if (h[p] == 0 && h[p + 1] == 0 && h[p + cols] == 0 && h[p + cols + 1] == 0) continue;
            // The corners go round the cell in one direction, starting at the right one of row i.
            // The drawing code splits the quad along V0-V2 and tells front from back by this
            // order, so it must not change.
            Quads[QuadCount++] = {p + 1, p, p + cols, p + cols + 1};
        }
}

void TMesh::BuildFromImage(const TAImage& image, int32_t cols, int32_t rows, int32_t x0, int32_t y0,
                           float fracX, float fracY, float scale)
{
    if (cols <= 0 || rows <= 0) {
        BuildFromHeights(0, 0, 0, 0, heights_.data());
        return;
    }
    // Rows are dropped until the grid fits heights_; the product is taken in 64 bits so that it
    // cannot overflow. With more columns than kMaxCells no row is left and the mesh comes out
    // empty.
    if (static_cast<int64_t>(cols) * rows >= kMaxCells) rows = kMaxCells / cols;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            // The rows are taken in reverse, mesh row 0 from image row Y0 + Rows - 1, which is why
            // the vertical fraction is negated below.
            const int32_t d = image.DisplayByteAt(x0 + j, y0 + rows - 1 - i, scale);
            // The 1 added keeps a displayed 0 apart from height 0, which BuildFromHeights treats
            // as a hole. Only a negative display value ends up as 0.
            heights_[static_cast<size_t>(i) * cols + j] = MeshByte(std::min(d + 1, 255));
        }
    BuildFromHeights(cols, rows, fracX, -fracY, heights_.data());
}

void TMesh::BuildTestPattern()
{
    constexpr int32_t cols = 39;
    constexpr int32_t rows = 27;
    // Its own small generator: the pattern's ranges matter, not its values.
    uint32_t seed = 0x2545F491u;
    const auto random20 = [&seed] {
        // The unsigned arithmetic wraps by definition, and the fixed seed gives the same pattern
        // on every call.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 16) % 20);
    };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            // The middle row gets 180..199 and the others 40..59. The middle column adds 80, so
            // the crossing would reach 260..279 and is limited to 255.
            int32_t v = i == rows / 2 ? random20() + 180 : random20() + 40;
            if (j == cols / 2) v += 80;
            heights_[static_cast<size_t>(i) * cols + j] = MeshByte(std::min(v, 255));
        }
    BuildFromHeights(cols, rows, 0, 0, heights_.data());
}

// Takes angles in radians and fills Screen and Order, which every drawing routine reads, so it
// must run after a build and before drawing.
void TMesh::Project(float az, float el, float panX, float panY, float dist, float fov, int32_t w, int32_t h)
{
    const float d = dist + 0.00001f;
    const float focal = 490.0f / std::tan(fov);
    const float fovDeg = fov * 180.0f / kMeshPi;
    // Narrow fields flatten the relief: the height factor is 0.5 up to 5 degrees, 0.75 at 15 and 1
    // from 25 on.
    const float zScale = 0.5f + 0.5f * std::clamp((fovDeg - 5.0f) / 20.0f, 0.0f, 1.0f);
    const float cx = static_cast<float>(w - 1) * 0.5f + panX;
    // Places the mesh centre at 35 percent of the height above the bottom edge, before panning.
    const float cy = static_cast<float>(h - 1) * 0.35f + panY;
    const float sa = std::sin(az);
    const float ca = std::cos(az);
    const float se = std::sin(el);
    const float ce = std::cos(el);
    for (int32_t i = 0; i < VertexCount; ++i) {
        const TMeshVertex& p = Vertices[i];
        const float u = p.X * ca + p.Y * sa;
        const float v = p.Y * ca - p.X * sa;
        const float e = p.Z * 0.005f * zScale;
        // The absolute value and the small addend keep the divisor positive, so a vertex at or
        // behind the eye still gets a finite position. Quads wholly behind are dropped later by
        // their negative depth.
        const float f = focal / (std::fabs(e * ce - v * se + d) + 0.00001f);
        TMeshScreenVertex& s = Screen[i];
        s.X = u * f + cx;
        s.Y = (v * ce + e * se) * f + cy;
        // Depth leaves the vertex's height out and counts in 1/2000 units, so one cell of 0.04
        // seen along the view spans up to 80 steps.
        s.Depth = MeshRound((d - v * se) * 2000.0f);
        const int32_t z = MeshRound(p.Z);
        // Heights above 0 are brightened by 15 within a byte, 200 to 215 and 250 to 255, while 0
        // stays at the background index.
        s.Shade = z <= 0 ? z : std::min(z + 15, 255);
    }
    for (int32_t q = 0; q < QuadCount; ++q) {
        const TMeshQuad& c = Quads[q];
        // A quad is ordered by its farthest corner.
        Order[q] = {
            q, std::max({Screen[c.V0].Depth, Screen[c.V1].Depth, Screen[c.V2].Depth, Screen[c.V3].Depth})};
    }
    if (QuadCount > 1) MeshSortByDepth(Order.data(), 0, QuadCount - 1);
}

// Fills the pixels for which all three edge functions are non-negative, which needs the corners in
// counterclockwise order with Y upward. The shades at the corners are blended across the triangle,
// and only pixels inside the W x H plane are written.
void FillShadedTriangle(const TMeshScreenVertex& a, const TMeshScreenVertex& b, const TMeshScreenVertex& c,
                        float sa, float sb, float sc, uint8_t* plane, int32_t w, int32_t h)
{
    const float xA = a.X, yA = a.Y, xB = b.X, yB = b.Y, xC = c.X, yC = c.Y;
    const float area = (xB - xA) * (yC - yA) - (yB - yA) * (xC - xA);
    // The edge values add up to the area, so this scales the three weights to a sum of 0.999: a
    // flat shade of 200 gives 199.8 and rounds back to 200. The other branch avoids dividing by
    // zero for a triangle without area.
    const float k = area > 0 ? 0.999f / area : 100.0f;
    // Each corner's shade goes with the opposite edge, whose function is zero along that edge and
    // largest at the corner: A with BC, B with CA, C with AB.
    const float wA = sa * k, wB = sb * k, wC = sc * k;
    // Pixels are sampled at whole coordinates. A triangle from 3.2 to 7.6 gets columns 3 to 7,
    // which covers the samples 4 to 7; the edge tests reject the spare one.
    int32_t xmin = MeshRound(std::min({xA, xB, xC}) - 0.5f);
    if (xmin >= w) return;
    int32_t ymin = MeshRound(std::min({yA, yB, yC}) - 0.5f);
    if (ymin >= h) return;
    int32_t xmax = MeshRound(std::max({xA, xB, xC}) - 0.499f);
    if (xmax < 0) return;
    int32_t ymax = MeshRound(std::max({yA, yB, yC}) - 0.499f);
    if (ymax < 0) return;
    xmin = std::max(xmin, 0);
    ymin = std::max(ymin, 0);
    xmax = std::min(xmax, w - 1);
    ymax = std::min(ymax, h - 1);

    const float stepAB = yA - yB, stepBC = yB - yC, stepCA = yC - yA;
    const float fx = static_cast<float>(xmin);
    const float fy = static_cast<float>(ymin);
    // The small bias on the start keeps pixels exactly on a shared edge in
    // one triangle only.
    float rowAB = (stepAB + 0.000001f) * fx - stepAB * xA - (xA - xB) * (fy - yA);
    float rowBC = (stepBC + 0.000001f) * fx - stepBC * xB - (xB - xC) * (fy - yB);
    float rowCA = (stepCA + 0.000001f) * fx - stepCA * xC - (xC - xA) * (fy - yC);
    int32_t y = ymin;
#if defined(__SSE2__)
    // Four rows walk together, one per lane: each lane adds the same steps
    // in the same order as a row walked alone, so every edge value, shade
    // and row end is the same. Lanes past the last row take no part.
    const __m128 stepsAB = _mm_set1_ps(stepAB), stepsBC = _mm_set1_ps(stepBC), stepsCA = _mm_set1_ps(stepCA);
    const __m128 weightC = _mm_set1_ps(wC), weightA = _mm_set1_ps(wA), weightB = _mm_set1_ps(wB);
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    for (; y <= ymax; y += 4) {
        alignas(16) float startAB[4], startBC[4], startCA[4];
        for (int32_t r = 0; r < 4; ++r) {
            startAB[r] = rowAB;
            startBC[r] = rowBC;
            startCA[r] = rowCA;
            rowAB -= xA - xB;
            rowBC -= xB - xC;
            rowCA -= xC - xA;
        }
        __m128 eAB = _mm_load_ps(startAB), eBC = _mm_load_ps(startBC), eCA = _mm_load_ps(startCA);
        // A set bit means that at least one edge value in that lane has its sign bit set, the same
        // test as std::signbit in the single-row loop, so -0 counts as outside in both.
        const auto outsideLanes = [&] { return _mm_movemask_ps(_mm_or_ps(_mm_or_ps(eAB, eBC), eCA)); };
        const auto step = [&] {
            eAB = _mm_add_ps(eAB, stepsAB);
            eBC = _mm_add_ps(eBC, stepsBC);
            eCA = _mm_add_ps(eCA, stepsCA);
        };
        const int32_t rowsLeft = ymax - y + 1;
        // With three rows left this is 8: only lane 3 is off. Such lanes start out as ended, which
        // keeps writes from going past the plane's last row.
        const int32_t unused = rowsLeft >= 4 ? 0 : 15 & ~((1 << rowsLeft) - 1);
        int32_t x = xmin;
        // Left of the triangle in every row: only the edges move.
        for (; x <= xmax && (outsideLanes() | unused) == 15; ++x)
            step();
        uint8_t* rows = plane + static_cast<size_t>(y) * w;
        int32_t entered = 0;    // lanes that have been inside
        int32_t ended = unused; // lanes past their row's end
        for (; x <= xmax; ++x) {
            const int32_t outside = outsideLanes();
            // A triangle is convex, so a row that has been inside and leaves cannot enter again.
            // Once all lanes have ended, the rest of the box is skipped.
            ended |= entered & outside;
            if (ended == 15) break;
            const int32_t write = ~outside & ~ended & 15;
            if (write != 0) {
                entered |= write;
                __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(eAB, weightC), _mm_mul_ps(eBC, weightA)),
                                      _mm_mul_ps(eCA, weightB));
                // As std::clamp (0, 255): a NaN passes through to the
                // conversion as it does there.
                v = _mm_min_ps(top, _mm_max_ps(zero, v));
                alignas(16) int32_t bytes[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_cvtps_epi32(v));
                for (int32_t r = 0; r < 4; ++r)
                    if ((write >> r & 1) != 0)
                        rows[static_cast<size_t>(r) * w + x] = static_cast<uint8_t>(bytes[r]);
            }
            step();
        }
    }
#endif
    // With SSE2 the loop above has already moved y past ymax, so this one does the work only on
    // other targets.
    for (; y <= ymax; ++y) {
        float eAB = rowAB, eBC = rowBC, eCA = rowCA;
        uint8_t* row = plane + static_cast<size_t>(y) * w;
        bool inside = false;
        for (int32_t x = xmin; x <= xmax; ++x) {
            if (!std::signbit(eAB) && !std::signbit(eBC) && !std::signbit(eCA)) {
                row[x] = MeshPixelByte(eAB * wC + eBC * wA + eCA * wB);
                inside = true;
            } else if (inside) {
                break;
            }
            eAB += stepAB;
            eBC += stepBC;
            eCA += stepCA;
        }
        rowAB -= xA - xB;
        rowBC -= xB - xC;
        rowCA -= xC - xA;
    }
}

void DrawShadedLine(const TMeshScreenVertex& p, const TMeshScreenVertex& q, int32_t s0, int32_t s1,
                    uint8_t* plane, int32_t w, int32_t h)
{
    const int32_t x0 = MeshRound(p.X), y0 = MeshRound(p.Y);
    const int32_t x1 = MeshRound(q.X), y1 = MeshRound(q.Y);
    // Only the left and bottom sides are tested here; lines wholly beyond the right or top are
    // dropped by the step range or the minor-axis test below.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0)) return;
    const bool alongX = std::abs(int64_t{x0} - x1) >= std::abs(int64_t{y0} - y1);
    // Main axis a (stepped one pixel at a time), minor axis b (a float).
    const int32_t a0 = alongX ? x0 : y0;
    const int32_t a1 = alongX ? x1 : y1;
    const int32_t aSize = alongX ? w : h;
    const int32_t bSize = alongX ? h : w;
    const float b0 = alongX ? p.Y : p.X;
    const float b1 = alongX ? q.Y : q.X;
    const int64_t n = std::abs(int64_t{a0} - a1);
    const int32_t step = a1 > a0 ? 1 : -1;
    // The small addend prevents a division by zero when both ends round to the same pixel.
    const float nf = static_cast<float>(n) + 0.000001f;
    const float bStep = (b1 - b0) / nf;
    // The shade runs in 16.16 fixed point: from 100 to 140 over 80 pixels each step adds 32768,
    // half a level.
    const int64_t cStep = MeshRound(static_cast<float>(s1 - s0) * 65536.0f / nf);
    // Only the steps whose main coordinate lies on the plane are walked: the
    // same pixels as walking them all, in time bounded by the plane's size.
    int64_t first = 0;
    int64_t last = n;
    if (step > 0) {
        // A line going up from -5 starts at step 5, its first pixel on the plane.
        first = std::max<int64_t>(first, -int64_t{a0});
        last = std::min<int64_t>(last, int64_t{aSize} - 1 - a0);
    } else {
        first = std::max<int64_t>(first, int64_t{a0} - (aSize - 1));
        last = std::min<int64_t>(last, a0);
    }
    if (first > last) return;
    float b = first == 0 ? b0 : b0 + static_cast<float>(first) * bStep;
    int64_t c = int64_t{s0} * 65536 + first * cStep;
    for (int64_t i = first; i <= last; ++i) {
        const int32_t a = static_cast<int32_t>(a0 + i * step);
        const int32_t bi = MeshRound(b);
        if (bi >= 0 && bi < bSize) {
            // Shades are kept within 0..190: a line shade of 231 is drawn as 190, and a negative
            // one as 0.
            const int32_t value = c < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(c >> 16, 190));
            const size_t index = alongX ? static_cast<size_t>(bi) * w + a : static_cast<size_t>(a) * w + bi;
            plane[index] = static_cast<uint8_t>(value);
        }
        b += bStep;
        c += cStep;
    }
}

// Draws the quads from far to near over what the plane holds, so the caller clears it first. It
// reads the mesh without changing it, which lets several threads draw different planes at once.
void TMesh::RasterizeQuads(uint8_t* plane, int32_t w, int32_t h, float dx, float dy) const
{
    for (int32_t k = 0; k < QuadCount; ++k) {
        const TMeshQuad& quad = Quads[Order[k].Quad];
        TMeshScreenVertex p[4] = {Screen[quad.V0], Screen[quad.V1], Screen[quad.V2], Screen[quad.V3]};
        int64_t x[4], y[4];
        bool allLeft = true, allRight = true, allBelow = true, allAbove = true, allBehind = true, far = false;
        for (int32_t i = 0; i < 4; ++i) {
            x[i] = MeshRound(p[i].X);
            y[i] = MeshRound(p[i].Y);
            allLeft = allLeft && x[i] < 0;
            allRight = allRight && x[i] >= w;
            allBelow = allBelow && y[i] < 0;
            allAbove = allAbove && y[i] >= h;
            allBehind = allBehind && p[i].Depth < 0;
            // One corner this far out sideways drops the whole quad, before its stretched
            // triangles are filled.
            far = far || x[i] < -2000 || x[i] > 6000;
        }
        if (allLeft || allRight || allBelow || allAbove || allBehind || far) continue;
        // The subpixel shift is added only after the tests, and the facing tests below use the
        // unshifted positions, so every antialiasing pass draws the same quads and triangles.
        for (TMeshScreenVertex& v : p) {
            v.X += dx;
            v.Y += dy;
        }
        const int32_t s[4] = {p[0].Shade, p[1].Shade, p[2].Shade, p[3].Shade};
        // Positive means counterclockwise with Y upward, the facing side; triangles turned away or
        // without area are skipped. A quad bent across its diagonal may show only one of its
        // halves.
        if ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]) > 0) {
            FillShadedTriangle(p[0], p[1], p[2], s[0], s[1], s[2], plane, w, h);
            // The edges come after the fill so that they lie on top, 24 levels darker. The shared
            // diagonal V0-V2 is left undrawn in both halves.
            DrawShadedLine(p[0], p[1], s[0] - 24, s[1] - 24, plane, w, h);
            DrawShadedLine(p[1], p[2], s[1] - 24, s[2] - 24, plane, w, h);
        }
        if ((x[3] - x[2]) * (y[0] - y[2]) - (x[0] - x[2]) * (y[3] - y[2]) > 0) {
            FillShadedTriangle(p[2], p[3], p[0], s[2], s[3], s[0], plane, w, h);
            DrawShadedLine(p[2], p[3], s[2] - 24, s[3] - 24, plane, w, h);
            DrawShadedLine(p[3], p[0], s[3] - 24, s[0] - 24, plane, w, h);
        }
    }
}

// Planes must hold at least W * H bytes; each byte is a palette index until the final lookup.
void TMesh::RenderShaded(vcl::TBitmap& bitmap, uint8_t* planes, const TAPalette& palette) const
{
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    std::memset(planes, 0, static_cast<size_t>(w) * h);
    RasterizeQuads(planes, w, h, 0, 0);
    // A table of its own, which the bitmap's rows cannot alias.
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = palette.Packed[i] & 0xFFFFFFu;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = planes + static_cast<size_t>(y) * w;
        uint32_t* dst = bitmap.Pixels32FromBottom(y);
        for (int32_t x = 0; x < w; ++x)
            dst[x] = colours[src[x]];
    }
}

// Draws the mesh five times with subpixel shifts and averages the passes. Planes must therefore
// hold 5 * W * H bytes. The average is taken in linear light, since averaging the encoded values
// would darken the edges between bright and dark.
void TMesh::RenderAntialiased(vcl::TBitmap& bitmap, uint8_t* planes, const TAPalette& palette) const
{
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    const size_t size = static_cast<size_t>(w) * h;
    std::array<uint16_t, 256> toLinear;
    std::array<uint8_t, 4096> toSrgb;
    for (int32_t i = 0; i < 256; ++i)
        toLinear[i] =
            static_cast<uint16_t>(MeshRound(SrgbToLinear(static_cast<float>(i) / 255.0f) * 4095.0f));
    for (int32_t i = 0; i < 4096; ++i)
        toSrgb[i] = MeshByte(MeshRound(LinearToSrgb(static_cast<float>(i) / 4095.0f) * 255.0f));
    std::array<uint16_t, 256 * 3> linear;
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t c = palette.Packed[i];
        // The three slots follow the byte order of the packed colour, highest first, and the
        // averages below go back to the same positions.
        linear[3 * i] = toLinear[(c >> 16) & 0xFF];
        linear[3 * i + 1] = toLinear[(c >> 8) & 0xFF];
        linear[3 * i + 2] = toLinear[c & 0xFF];
    }

    const int32_t threads = Threads > 0 ? std::min(Threads, 3) : std::min(ThreadCount(), 3);
    TSyncCounter counter(threads);
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t k = counter.NextIndex(); k <= 4; k = counter.NextIndex()) {
            // Each pass clears and fills a plane of its own, so the threads need no lock while
            // drawing.
            uint8_t* plane = planes + k * size;
            std::memset(plane, 0, size);
            RasterizeQuads(plane, w, h, static_cast<float>(k) / 5.0f,
                           static_cast<float>(kMeshPassOffset[k]) / 5.0f);
        }
    });

    for (int32_t y = 0; y < h; ++y) {
        uint32_t* dst = bitmap.Pixels32FromBottom(y);
        const size_t row = static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int32_t k = 0; k < 5; ++k) {
                const uint16_t* c = &linear[3 * planes[k * size + row + x]];
                r += c[0];
                g += c[1];
                b += c[2];
            }
            // Multiplying by 819 and shifting by 12 divides by five, very slightly low. Five full
            // samples sum to 20475 and give 4094, which stays inside the table and still encodes
            // to 255.
            dst[x] = uint32_t{toSrgb[(r * 819) >> 12]} << 16 | uint32_t{toSrgb[(g * 819) >> 12]} << 8 |
                     toSrgb[(b * 819) >> 12];
        }
    }
}

void TMesh::RenderWithCanvas(vcl::TBitmap& bitmap, int32_t kind) const
{
    MeshClearBitmap(bitmap);
    // The bitmap is cleared before this test, so without a canvas the result is an empty picture,
    // not the previous one.
    if (!Canvas) return;
    const int32_t h = bitmap.Height();
    const auto cx = [this](int32_t v) { return MeshRound(Screen[v].X); };
    // The canvas counts rows downward: in a bitmap 480 high, mesh row 0 goes to canvas row 479.
    const auto cy = [this, h](int32_t v) { return h - MeshRound(Screen[v].Y) - 1; };
    if (kind == 1) {
        for (int32_t i = 0; i < VertexCount; ++i)
            Canvas->SetPixel(MeshRound(Screen[i].X), MeshRound(static_cast<float>(h - 1) - Screen[i].Y),
                             0xFFFFFFu);
        return;
    }
    if (kind == 2) {
        for (int32_t q = 0; q < QuadCount; ++q) {
            // The first corner is repeated so that the fourth line closes the outline.
            const int32_t v[5] = {Quads[q].V0, Quads[q].V1, Quads[q].V2, Quads[q].V3, Quads[q].V0};
            for (int32_t i = 0; i < 4; ++i)
                Canvas->Line(cx(v[i]), cy(v[i]), cx(v[i + 1]), cy(v[i + 1]));
        }
        return;
    }
    for (int32_t k = 0; k < QuadCount; ++k) {
        const TMeshQuad& quad = Quads[Order[k].Quad];
        const int32_t tris[2][3] = {{quad.V0, quad.V1, quad.V2}, {quad.V2, quad.V3, quad.V0}};
        for (const auto& t : tris) {
            const std::array<int32_t, 3> xs = {cx(t[0]), cx(t[1]), cx(t[2])};
            const std::array<int32_t, 3> ys = {cy(t[0]), cy(t[1]), cy(t[2])};
            const int64_t cross = (int64_t{xs[1]} - xs[0]) * (int64_t{ys[2]} - ys[0]) -
                                  (int64_t{xs[2]} - xs[0]) * (int64_t{ys[1]} - ys[0]);
            // Flipping Y reverses the turning direction, so facing triangles are negative here
            // where RasterizeQuads has them positive.
            if (cross < 0) Canvas->Triangle(xs, ys);
        }
    }
}

void TMesh::Render(vcl::TBitmap& bitmap, uint8_t* planes, float azimuthDeg, float elevationDeg, float panX,
                   float panY, float distance, float fieldOfViewDeg, int32_t kind, const TAPalette& palette)
{
    const float az = azimuthDeg * kMeshPi / 180.0f;
    // The 90 degrees added make elevation -90 the view straight onto the grid, with no tilt, and 0
    // the view along its plane.
    const float el = (elevationDeg + 90.0f) * kMeshPi / 180.0f;
    // The lower limit keeps the tangent in Project away from zero.
    const float fov = std::clamp(fieldOfViewDeg, 2.0f, 90.0f) * kMeshPi / 180.0f;
    // Runs before the size check, so the screen positions and the order are brought up to date
    // even for an empty bitmap.
    Project(az, el, panX, panY, distance, fov, bitmap.Width(), bitmap.Height());
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    switch (kind) {
    case 1:
    case 2:
    case 3:
        RenderWithCanvas(bitmap, kind);
        break;
    case 4:
        RenderAntialiased(bitmap, planes, palette);
        break;
    case 5:
        RenderShaded(bitmap, planes, palette);
        break;
    // An unknown kind leaves the bitmap's pixels as they were.
    default:
        break;
    }
}

} // namespace ov
