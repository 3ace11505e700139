#include "documents/drawing/Img32Shapes.h"

#include "base/Colors.h"
#include "documents/drawing/DrawClip.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// A range of surface pixels, inclusive.
struct TPixelRange
{
    int32_t Lo = 0, Hi = -1;
    bool Empty() const { return Lo > Hi; }
};

// Lo .. Hi clipped to 0 .. Size - 1.
TPixelRange Within(int64_t lo, int64_t hi, int32_t size)
{
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, int64_t{size} - 1);
    if (lo > hi) return {};
    return {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
}

// Lo .. Hi (reals) widened to whole pixels with one of margin, clipped.
TPixelRange WithinReal(double lo, double hi, int32_t size)
{
    if (!(lo <= hi)) return {};
    const double a = std::max(std::floor(lo) - 1, -1.0),
                 b = std::min(std::ceil(hi) + 1, static_cast<double>(size));
    if (a > b) return {};
    return Within(static_cast<int64_t>(a), static_cast<int64_t>(b), size);
}

// Blends at opacity times coverage; nothing when that is not positive.
void Cover(TImg32& s, int32_t x, int32_t y, uint32_t color, double opacity)
{
    if (opacity > 0) s.BlendPixelLinear(x, y, color, static_cast<float>(opacity));
}

// The geometry that lines and rulers share: the distance e of a pixel from
// the line and its position g along it from (X1, Y1), both in pixels. The
// numerators are exact (128-bit) products; far end points overflow 64 bits.
struct TLineFrame
{
    int32_t X1, Y1, X2, Y2;
    int64_t Dx, Dy, Cross;
    double Len, Inv;
    __int128 K = 0, L = 0;

    // Row I: e = |j dy - K| inv and g = (j dx - L) inv.
    void SetRow(int32_t i)
    {
        K = static_cast<__int128>(i) * Dx + Cross;
        L = static_cast<__int128>(X1) * Dx - static_cast<__int128>(i - int64_t{Y1}) * Dy;
    }
    double E(int32_t j) const
    {
        return std::fabs(static_cast<double>(static_cast<__int128>(j) * Dy - K)) * Inv;
    }
    double G(int32_t j) const { return static_cast<double>(static_cast<__int128>(j) * Dx - L) * Inv; }

    // The columns of row I (after SetRow) whose distance can be at most
    // Limit, within Columns.
    TPixelRange Band(double limit, TPixelRange columns) const
    {
        if (columns.Empty()) return columns;
        if (Dy == 0) return E(columns.Lo) <= limit ? columns : TPixelRange{};
        const double reach = limit / Inv, k = static_cast<double>(K), dy = static_cast<double>(Dy);
        const TPixelRange band = WithinReal(std::min((k - reach) / dy, (k + reach) / dy),
                                            std::max((k - reach) / dy, (k + reach) / dy), columns.Hi + 1);
        return {std::max(band.Lo, columns.Lo), std::min(band.Hi, columns.Hi)};
    }
};

TLineFrame FrameOf(const TLineGeometry& shape)
{
    return {shape.X1, shape.Y1, shape.X2, shape.Y2, shape.Dx, shape.Dy, shape.Cross, shape.Len, shape.Inv};
}

// Visits the pixels of the end points' box widened by Reach whose distance
// from the line can be at most Limit: F (frame, j, i).
template <class F> void ForLinePixels(const TLineGeometry& shape, TImg32& s, int64_t w, double limit, F f)
{
    const TPixelRange cols =
        Within(int64_t{std::min(shape.X1, shape.X2)} - w, int64_t{std::max(shape.X1, shape.X2)} + w, s.Width);
    const TPixelRange rows = Within(int64_t{std::min(shape.Y1, shape.Y2)} - w,
                                    int64_t{std::max(shape.Y1, shape.Y2)} + w, s.Height);
    if (cols.Empty()) return;
    TLineFrame frame = FrameOf(shape);
    for (int32_t i = rows.Lo; i <= rows.Hi; ++i) {
        frame.SetRow(i);
        const TPixelRange band = frame.Band(limit, cols);
        for (int32_t j = band.Lo; j <= band.Hi; ++j)
            f(frame, j, i);
    }
}

void SetLine(TLineGeometry& shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color,
             int32_t width)
{
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const float len = static_cast<float>(std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) +
                                                   static_cast<double>(dy) * static_cast<double>(dy)) +
                                         1e-12);
    shape = {x1, y1, x2, y2, dx, dy, int64_t{x1} * y2 - int64_t{y1} * x2, color, width, len, 1 / len};
}

// The rectangle's corners in order.
void Order(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// Blends every pixel of the band x1 .. x2 by y1 .. y2 at the opacity.
void BlendBand(TImg32& s, int64_t x1, int64_t x2, int64_t y1, int64_t y2, uint32_t color, float opacity)
{
    const TPixelRange cols = Within(x1, x2, s.Width), rows = Within(y1, y2, s.Height);
    if (cols.Empty()) return;
    for (int32_t y = rows.Lo; y <= rows.Hi; ++y)
        for (int32_t x = cols.Lo; x <= cols.Hi; ++x)
            s.BlendPixelLinear(x, y, color, opacity);
}

// One arm of a cross: its K-th pixel along the axis lies at Start + K * Dir
// (K = 0 .. Count - 1), Width pixels across, narrowed toward the centre.
void CrossArm(TImg32& s, const TCrossShape& c, bool vertical, int64_t start, int64_t dir, int64_t count,
              float opacity)
{
    const int32_t along = vertical ? s.Height : s.Width, acrossSize = vertical ? s.Width : s.Height;
    const int64_t axis = vertical ? c.Cx : c.Cy;
    // K with 0 <= Start + K Dir < along.
    const int64_t k1 = dir > 0 ? -start : start - (along - 1), k2 = dir > 0 ? along - 1 - start : start;
    const int64_t first = std::max<int64_t>(k1, 0), last = std::min<int64_t>(k2, count - 1);
    const int64_t offset = axis - c.Width / 2;
    const TPixelRange across = Within(offset, offset + c.Width - 1, acrossSize);
    const double middle = c.Width / 2.0 - 0.5;
    for (int64_t k = first; k <= last; ++k) {
        const int32_t a = static_cast<int32_t>(start + k * dir);
        for (int32_t p = across.Lo; p <= across.Hi; ++p) {
            if (!(std::fabs(static_cast<double>(p - offset) - middle) < static_cast<double>(k))) continue;
            if (vertical)
                s.BlendPixelLinear(p, a, c.Color, opacity);
            else
                s.BlendPixelLinear(a, p, c.Color, opacity);
        }
    }
}

// A 4 x 4 handle over x - 1 .. x + 2 by y - 1 .. y + 2: the inner 2 x 2 in
// the fill colour, the ring in the border colour.
void Handle(TImg32& s, int64_t x, int64_t y, uint32_t fill, uint32_t border)
{
    for (int64_t v = -1; v <= 2; ++v) {
        for (int64_t u = -1; u <= 2; ++u) {
            const int64_t px = x + u, py = y + v;
            if (px < 0 || py < 0 || px >= s.Width || py >= s.Height) continue;
            const bool inner = u >= 0 && u <= 1 && v >= 0 && v <= 1;
            s.SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), inner ? fill : border);
        }
    }
}

// Handles every 4 pixels from A toward B along one edge, at the fixed
// coordinate Fixed (a row when Horizontal, else a column).
void HandleStroke(TImg32& s, const TSelectionFrame& f, bool horizontal, int64_t fixed, int64_t a, int64_t b)
{
    const int32_t along = horizontal ? s.Width : s.Height, acrossSize = horizontal ? s.Height : s.Width;
    if (fixed < -2 || fixed > int64_t{acrossSize} + 1) return;
    const int64_t count = (b >= a ? b - a : a - b) / 4 + 1, dir = b >= a ? 4 : -4;
    // Handles whose block can touch the surface: -2 <= a + m dir <= along + 1.
    const int64_t m1 = dir > 0 ? (-2 - a) / 4 - 1 : (a - along - 1) / 4 - 1;
    const int64_t m2 = dir > 0 ? (along + 1 - a) / 4 + 1 : (a + 2) / 4 + 1;
    for (int64_t m = std::max<int64_t>(m1, 0); m <= std::min(m2, count - 1); ++m) {
        const int64_t p = a + m * dir;
        if (horizontal)
            Handle(s, p, fixed, f.FillColor, f.BorderColor);
        else
            Handle(s, fixed, p, f.FillColor, f.BorderColor);
    }
}

// The minor offset after T steps of a Bresenham walk of Span major steps
// and Minor minor ones, the error starting at Span div 2.
int64_t BresenhamMinor(int64_t t, int64_t span, int64_t minor)
{
    if (span == 0) return 0;
    const __int128 z = static_cast<__int128>(t) * minor - span / 2;
    return z <= 0 ? 0 : static_cast<int64_t>((z + span - 1) / span);
}

} // namespace

void SquareRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    const int64_t a = std::llabs(int64_t{y1} - y2), b = std::llabs(int64_t{x1} - x2);
    if (a < b) {
        x1 = static_cast<int32_t>((int64_t{x1} + x2 - a) / 2);
        x2 = static_cast<int32_t>(x1 + a);
    } else if (b < a) {
        y1 = static_cast<int32_t>((int64_t{y1} + y2 - b) / 2);
        y2 = static_cast<int32_t>(y1 + b);
    }
}

TLineShape InitLineShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width)
{
    TLineShape shape;
    SetLine(shape, x1, y1, x2, y2, color, width);
    return shape;
}

void TLineShape::Draw(TImg32& surface, float opacity) const
{
    const double c = Width / 2.0 + 0.5;
    const double b = Len - 4 * c - 1;
    // The box is widened by the width, and by as much as the head reaches
    // where that is more: thin lines would otherwise lose its sides.
    const int64_t reach = std::max<int64_t>(Width, static_cast<int64_t>(std::ceil(1.6 * c + 1)));
    ForLinePixels(*this, surface, reach, 1.6 * c + 1, [&](const TLineFrame& frame, int32_t j, int32_t i) {
        double e = frame.E(j);
        if (e > 1.6 * c + 1) return;
        const double g = frame.G(j);
        double f = 1;
        if (g < 0) {
            // A square end blurred over one pixel.
            if (e > c || g < -1) return;
            e = std::max(e, c - 1 - g);
        }
        if (g > b) {
            // The head: the half width shrinks from 1.5c + 2 at its base to
            // the tip, its first pixel row fading in.
            if (g > Len + 1) return;
            const double k = g - b;
            const double head = e + (k - c - 4) / 2;
            if (e > c - 1 && g < b + 1) f = k;
            e = head;
        }
        Cover(surface, j, i, Color, opacity * (e <= c - 1 ? f : (c - e) * f));
    });
}

TRulerShape InitRulerShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                           int32_t sections)
{
    TRulerShape shape;
    SetLine(shape, x1, y1, x2, y2, color, width);
    shape.Sections = sections;
    return shape;
}

void TRulerShape::Draw(TImg32& surface, float opacity) const
{
    const double c = Width / 2.0 + 0.5;
    const double m = Len / 2.0;
    ForLinePixels(*this, surface, Width, 1.5 * c + 1, [&](const TLineFrame& frame, int32_t j, int32_t i) {
        const double e = frame.E(j);
        if (e > 1.5 * c + 1) return;
        const double q = std::fabs(frame.G(j) - m);
        if (q > m - 1) {
            // The square ends, blurred over one pixel.
            if (e <= c - 0.125 && q <= m) Cover(surface, j, i, Color, (m - q) * opacity);
            return;
        }
        Cover(surface, j, i, Color, opacity * (e <= c - 1 ? 1 : c - e));
    });
    if (Sections < 1) return;
    // Ticks closer than a quarter pixel only smear the bar: beyond that
    // (and beyond the 50 sections any ruler is given) their number is held.
    const int64_t sections =
        std::min<int64_t>(Sections, std::max<int64_t>(50, 4 * int64_t{RoundClamped(Len)} + 4));
    const TVec2 u = Vec2Normalize(Vec2Set(static_cast<float>(Dx), static_cast<float>(Dy)));
    const TVec2 n = Vec2Perp(u);
    const TVec2 step = Vec2Scale(u, (Len - 2) / static_cast<float>(sections));
    const TVec2 p0 = Vec2Add(Vec2Set(static_cast<float>(X1), static_cast<float>(Y1)), u);
    const float inner = static_cast<float>(c - 0.5), outer = static_cast<float>(Width) + 4;
    double lo, hi;
    int64_t first, last;
    const double reach = std::fabs(static_cast<double>(outer)) + 4;
    if (!ClipToBox(p0.X, p0.Y, step.X, step.Y, SurfaceBox(surface.Width, surface.Height, reach), lo, hi) ||
        !StepRange(lo, hi, 1, sections + 1, first, last))
        return;
    for (int64_t k = first; k <= last; ++k) {
        const double px = p0.X + static_cast<double>(k) * step.X, py = p0.Y + static_cast<double>(k) * step.Y;
        surface.DrawLineDotsLinear(static_cast<float>(px + n.X * inner), static_cast<float>(py + n.Y * inner),
                                   static_cast<float>(px + n.X * outer), static_cast<float>(py + n.Y * outer),
                                   Color, opacity);
    }
}

TEllipseShape InitEllipseShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                               bool square)
{
    if (square) SquareRect(x1, y1, x2, y2);
    Order(x1, y1, x2, y2);
    const int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
    const int64_t thickness = std::min({int64_t{width}, w / 2, h / 2});
    const double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    return {x1, y1, x2, y2, w, h, color, thickness, cx, cy};
}

void TEllipseShape::Draw(TImg32& surface, float opacity) const
{
    if (W <= 0 || H <= 0) return;
    const double w = static_cast<double>(W), h = static_cast<double>(H);
    const double r = std::min(w, h) / 2 - 0.5;
    const double ri = std::max(r - static_cast<double>(Thickness) - 0.5, 0.0);
    const double rm = (ri + r) / 2, half = r - rm, core = half - 1;
    // The ellipse mapped onto a circle of radius R.
    const double sx = h < w ? h / w : 1, sy = w < h ? w / h : 1;
    const double ecc = std::fabs(w - h) / (w + h) * 2;
    const int64_t mid = (int64_t{X1} + X2) / 2;
    // Columns from each side toward the middle: on the way L only falls, so
    // a scan may start and end at the surface's edge.
    const auto visit = [&](int32_t x, int32_t i, double v) {
        const double u = (x - Cx) * sx, l = u * u + v * v;
        if (l > r * r) return true;
        if (l < ri * ri) return false;
        // A ring that reaches the centre is a filled ellipse: no fade toward
        // a centre that has no hole.
        double dist = ri == 0 && std::sqrt(l) < rm ? 0 : std::fabs(std::sqrt(l) - rm);
        if (W != H) {
            // The ring keeps its width along the long axis.
            const double q = h < w ? (x - Cx) / w * 2 : (i - Cy) / h * 2;
            dist *= q * q * ecc + 1;
        }
        Cover(surface, x, i, Color, opacity * (dist <= core ? 1 : half - dist));
        return true;
    };
    const TPixelRange rows = Within(Y1, Y2, surface.Height);
    const TPixelRange left = Within(X1, mid - 1, surface.Width), right = Within(mid, X2, surface.Width);
    for (int32_t i = rows.Lo; i <= rows.Hi; ++i) {
        const double v = (i - Cy) * sy;
        for (int32_t x = left.Lo; x <= left.Hi; ++x)
            if (!visit(x, i, v)) break;
        for (int32_t x = right.Hi; x >= right.Lo; --x)
            if (!visit(x, i, v)) break;
    }
}

TDiskShape InitDiskShape(float cx, float cy, uint32_t color, int32_t radius)
{
    return {color, radius, cx, cy};
}

void TDiskShape::Draw(TImg32& surface, float opacity) const
{
    double a = Radius + 1.0;
    // Large points grow faster.
    if (a >= 8) a = 2 * a - 8;
    const TPixelRange cols = Within(RoundClamped(Cx - a), RoundClamped(Cx + a), surface.Width);
    const TPixelRange rows = Within(RoundClamped(Cy - a), RoundClamped(Cy + a), surface.Height);
    for (int32_t y = rows.Lo; y <= rows.Hi; ++y) {
        for (int32_t x = cols.Lo; x <= cols.Hi; ++x) {
            const double d = std::hypot(x - static_cast<double>(Cx), y - static_cast<double>(Cy));
            if (d <= a) Cover(surface, x, y, Color, opacity * (d <= a - 1 ? 1 : a - d));
        }
    }
}

TBoxShape InitBoxShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                       bool square, bool corners)
{
    if (square) SquareRect(x1, y1, x2, y2);
    Order(x1, y1, x2, y2);
    return {x1, y1, x2, y2, color, width, corners};
}

void TBoxShape::Draw(TImg32& surface, float opacity) const
{
    const int64_t x1 = X1, y1 = Y1, x2 = X2, y2 = Y2, w = Width;
    if (!Corners) {
        BlendBand(surface, x1, x2, y1, y1 + w - 1, Color, opacity);
        BlendBand(surface, x1, x2, y2 - w + 1, y2, Color, opacity);
        BlendBand(surface, x1, x1 + w - 1, y1 + w, y2 - w, Color, opacity);
        BlendBand(surface, x2 - w + 1, x2, y1 + w, y2 - w, Color, opacity);
        return;
    }
    const int64_t c = (std::llabs(x1 - x2) + std::llabs(y1 - y2)) / 12 + 2;
    for (const bool top : {false, true}) {
        const int64_t b1 = top ? y2 - w + 1 : y1, b2 = top ? y2 : y1 + w - 1;
        const int64_t v1 = top ? y2 - c : y1 + w, v2 = top ? y2 - w : y1 + c;
        BlendBand(surface, x1, x1 + c, b1, b2, Color, opacity);
        BlendBand(surface, x1, x1 + w - 1, v1, v2, Color, opacity);
        BlendBand(surface, x2 - c, x2, b1, b2, Color, opacity);
        BlendBand(surface, x2 - w + 1, x2, v1, v2, Color, opacity);
    }
}

TCrossShape InitCrossShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                           bool north, bool south, bool east, bool west)
{
    TCrossShape shape;
    shape.Cx = static_cast<int32_t>((int64_t{x1} + x2) / 2);
    shape.Cy = static_cast<int32_t>((int64_t{y1} + y2) / 2);
    const int64_t w = std::llabs(int64_t{x1} - x2), h = std::llabs(int64_t{y1} - y2);
    int64_t length = std::min(w, h) / 2 + 1;
    if (north && south && !east && !west) length = (h / 2 + length) / 2;
    if (east && west && !north && !south) length = (w / 2 + length) / 2;
    shape.Length = length;
    shape.Color = color;
    shape.Width = width;
    shape.North = north;
    shape.South = south;
    shape.East = east;
    shape.West = west;
    return shape;
}

void TCrossShape::Draw(TImg32& surface, float opacity) const
{
    const int64_t g = RoundClamped(0.35 * static_cast<double>(Length));
    const int64_t o = Width & 1;
    const int64_t count = Length - g + 1;
    if (count < 1) return;
    if (North) CrossArm(surface, *this, true, Cy + g + o - 1, 1, count, opacity);
    if (South) CrossArm(surface, *this, true, Cy - g, -1, count, opacity);
    if (East) CrossArm(surface, *this, false, Cx + g + o - 1, 1, count, opacity);
    if (West) CrossArm(surface, *this, false, Cx - g, -1, count, opacity);
}

TSelectionFrame InitSelectionFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColor,
                                   uint32_t borderColor)
{
    Order(x1, y1, x2, y2);
    return {int64_t{x1} - 4,     int64_t{y1} - 4, int64_t{x2} - 1 + 4,
            int64_t{y2} - 1 + 4, fillColor,       borderColor};
}

void TSelectionFrame::Draw(TImg32& surface, int32_t size) const
{
    const int64_t s = size;
    HandleStroke(surface, *this, true, Y1, X1, X1 + s);
    HandleStroke(surface, *this, true, Y1, X2, X2 - s);
    HandleStroke(surface, *this, true, Y2, X1, X1 + s);
    HandleStroke(surface, *this, true, Y2, X2, X2 - s);
    HandleStroke(surface, *this, false, X1, Y1, Y1 + s);
    HandleStroke(surface, *this, false, X1, Y2, Y2 - s);
    HandleStroke(surface, *this, false, X2, Y1, Y1 + s);
    HandleStroke(surface, *this, false, X2, Y2, Y2 - s);
}

void BlendPixel256(uint32_t& pixel, uint32_t color, int32_t w)
{
    uint32_t v = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t p = static_cast<int32_t>(pixel >> shift & 0xFFu),
                      c = static_cast<int32_t>(color >> shift & 0xFFu);
        v |= static_cast<uint32_t>((p * (256 - w) + c * w) >> 8) << shift;
    }
    pixel = v;
}

TPoint SegmentOffset(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e)
{
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double dist = std::hypot(dx, dy);
    return {RoundClamped(dx / (dist + 0.1) * e), RoundClamped(dy / (dist + 0.1) * e)};
}

TVec2 Vec2Set(float x, float y)
{
    return {x, y};
}

TVec2 Vec2Scale(TVec2 v, float f)
{
    return {v.X * f, v.Y * f};
}

TVec2 Vec2Add(TVec2 a, TVec2 b)
{
    return {a.X + b.X, a.Y + b.Y};
}

TVec2 Vec2AddScaled(TVec2 a, TVec2 b, float f)
{
    return {a.X + b.X * f, a.Y + b.Y * f};
}

TVec2 Vec2Normalize(TVec2 v)
{
    const float len = std::sqrt(v.X * v.X + v.Y * v.Y) + 1e-15f;
    return {v.X / len, v.Y / len};
}

TVec2 Vec2Perp(TVec2 v)
{
    return {-v.Y, v.X};
}

void TImg32::FillRoundBox(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t color, int32_t weight,
                          int32_t margin)
{
    if (!HasPixels()) return;
    const int64_t left = int64_t{std::min(x1, x2)} - margin, right = int64_t{std::max(x1, x2)} + margin;
    const int64_t bottom = int64_t{std::min(y1, y2)} - margin, top = int64_t{std::max(y1, y2)} + margin;
    // A box wholly outside would otherwise be clamped onto the edge.
    if (right < 0 || top < 0 || left >= Width || bottom >= Height || left > right || bottom > top) return;
    const TPixelRange cols = Within(left, right, Width), rows = Within(bottom, top, Height);
    const int32_t w = std::clamp(weight, 0, 256);
    for (int32_t y = rows.Lo; y <= rows.Hi; ++y) {
        // The three rows at each end are rounded.
        const int32_t r = std::min(y - rows.Lo, rows.Hi - y);
        const int32_t inset = r == 0 ? 2 : r == 1 ? 1 : 0;
        const int32_t ends = r == 0 || r == 2 ? (w * 10) >> 4 : r == 1 ? (w * 14) >> 4 : w;
        const int32_t a = cols.Lo + inset, b = cols.Hi - inset;
        uint32_t* row = PixelPtr(0, y);
        for (int32_t x = a; x <= b; ++x)
            BlendPixel256(row[x], color, x == a || x == b ? ends : w);
    }
}

void TImg32::BlendPixel(int32_t x, int32_t y, uint32_t color, float opacity)
{
    if (Inside(x, y))
        BlendPixel256(*PixelPtr(x, y), color,
                      std::clamp(RoundClamped(static_cast<double>(opacity) * 256), 0, 256));
}

void TImg32::DrawLogoPlaceholder(int32_t x1, int32_t x2, int32_t y1, int32_t y2, float opacity)
{
    constexpr uint32_t kGrey = 0xA8A8A8;
    const float l = static_cast<float>(x1), r = static_cast<float>(x2);
    const float b = static_cast<float>(y1), t = static_cast<float>(y2);
    DrawLineDotsLinear(l, b, r, b, kGrey, opacity);
    DrawLineDotsLinear(r, b, r, t, kGrey, opacity);
    DrawLineDotsLinear(r, t, l, t, kGrey, opacity);
    DrawLineDotsLinear(l, t, l, b, kGrey, opacity);
    DrawLineDotsLinear(l, b, r, t, kGrey, opacity);
    DrawLineDotsLinear(l, t, r, b, kGrey, opacity);
}

void TImg32::MarkBrushArea(int32_t cx, int32_t cy, int32_t size, bool round)
{
    constexpr uint32_t kMarked = 0xCC;
    const int64_t x0 = int64_t{cx} - size / 2, y0 = int64_t{cy} - size / 2;
    const TPixelRange cols = Within(x0, x0 + size - 1, Width), rows = Within(y0, y0 + size - 1, Height);
    if (cols.Empty() || rows.Empty()) return;
    const double mx = (2.0 * x0 + size - 1) / 2, my = (2.0 * y0 + size - 1) / 2,
                 r2 = size / 2.0 * (size / 2.0);
    for (int32_t y = rows.Lo; y <= rows.Hi; ++y) {
        uint32_t* row = PixelPtr(0, y);
        for (int32_t x = cols.Lo; x <= cols.Hi; ++x) {
            const uint32_t p = row[x];
            if (p >> 24 == kMarked) continue;
            if (round && !((mx - x) * (mx - x) + (my - y) * (my - y) < r2)) continue;
            // Marked pixels keep the marker so that a dragged brush darkens
            // them once.
            row[x] = kMarked << 24 | 0xE0u << 16 | ((p >> 8 & 0xFFu) / 2) << 8;
        }
    }
}

void TImg32::MarkBrushLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t size, bool round)
{
    const bool steep = std::llabs(int64_t{y2} - y1) > std::llabs(int64_t{x2} - x1);
    int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int64_t span = a2 - a1, minor = std::llabs(b2 - b1), dir = b2 > b1 ? 1 : -1;
    const int64_t reach = std::max<int64_t>(size, 0) + 1;
    const int64_t majorSize = steep ? Height : Width, minorSize = steep ? Width : Height;
    // Only the points whose brush can reach the surface.
    const int64_t first = std::max<int64_t>(-reach - a1, 0),
                  last = std::min<int64_t>(majorSize + reach - a1, span);
    for (int64_t t = first; t <= last; ++t) {
        const int64_t b = b1 + dir * BresenhamMinor(t, span, minor);
        if (b < -reach || b > minorSize + reach) continue;
        const int32_t major = static_cast<int32_t>(a1 + t), other = static_cast<int32_t>(b);
        if (steep)
            MarkBrushArea(other, major, size, round);
        else
            MarkBrushArea(major, other, size, round);
    }
}

void TImg32::DrawMeasureArrow(int32_t scale, TPoint start, TPoint a, TPoint b, TPoint c, bool withBar,
                              bool withSquare, uint32_t color, uint32_t diskColor)
{
    const auto flip = [&](TPoint p) { return TPoint{p.x, static_cast<int32_t>(int64_t{Height} - p.y - 1)}; };
    start = flip(start);
    a = flip(a);
    b = flip(b);
    c = flip(c);
    const uint32_t col = SwapRB(color), disk = SwapRB(diskColor);
    const int32_t v = scale / 200;
    if (withBar) {
        InitRulerShape(start.x, start.y, c.x, c.y, ColorSub(col, 0x102010), scale / 400 + 1, 0)
            .Draw(*this, 1);
        InitDiskShape(static_cast<float>(c.x), static_cast<float>(c.y), disk, v + 2).Draw(*this, 1);
    }
    for (const TPoint end : {a, b}) {
        TPoint from = start;
        if (v > 2) {
            // The arrow starts behind the start point, away from its end.
            const TPoint back = SegmentOffset(start.x, start.y, end.x, end.y, (v - 1) / 2);
            from = {start.x - back.x, start.y - back.y};
        }
        InitLineShape(from.x, from.y, end.x, end.y, col, v + 1).Draw(*this, 1);
    }
    if (withSquare) FillRect(start.x - (v + 2), start.y - (v + 2), start.x + v + 2, start.y + v + 2, col);
}

} // namespace ov
