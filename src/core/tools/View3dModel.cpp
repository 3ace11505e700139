/*
 * Turns the part of an image around a movable centre into a picture of a surface, and keys and
 * drags into changes of that view. Render draws it through Mesh, RenderClassic cell by cell
 * through a canvas; both fill View from the same centre, Angle and Zoom. The input methods change
 * those values without drawing, so the caller renders afterwards, as the key result tells it.
 * Angle is in radians, while SmallStep and BigStep are in degrees and are converted where they are
 * used.
 */
#include "tools/View3dModel.h"

#include "base/image/TAImage.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace ov {

namespace {

constexpr double kView3dTwoPi = 2 * std::numbers::pi;
constexpr double kView3dDeg = std::numbers::pi / 180;
constexpr uint32_t kView3dEmpty = 0x2C2C2C; // RGB(44, 44, 44)

} // namespace

// The status line comes off before the limits apply, so a panel 20 pixels high or less still gives
// a picture 4 high; 800 x 600 gives 800 x 584.
TView3dSize View3dSize(int32_t panelWidth, int32_t panelHeight)
{
    return {std::clamp(panelWidth, 4, 1800), std::clamp(panelHeight - kView3dStatusHeight, 4, 1024)};
}

int32_t View3dGridSide(int32_t w, int32_t h, double zoom)
{
    // The 64 extra cells reach past the picture's edges. 800 pixels at zoom 10 give 80 + 64 = 144,
    // made 145 by the lowest bit, so that 72 cells lie on each side of the centre. The upper limit
    // is odd itself, so that bit can't push the result over it.
    const int32_t n = std::clamp(RoundClamped(std::max(w, h) / zoom) + 64, 10, 219);
    return n | 1;
}

double View3dAngleDegrees(double angle)
{
    double deg = std::fmod(angle / kView3dDeg, 360.0);
    // fmod keeps the sign of its first argument: -10 stays -10 and becomes 350 here.
    if (deg < 0) deg += 360.0;
    // A value a rounding error below 360 would print as "360.0".
    return deg >= 359.95 ? 0.0 : deg;
}

int32_t View3dSequenceFrames(double step)
{
    // Written as a negation so that NaN is refused along with zero and negative steps; a zero step
    // would keep the loop below running forever.
    if (!(step > 0)) return 0;
    int32_t n = 1;
    double total = step;
    // The quarter step of slack absorbs the rounding of the repeated sums, which could otherwise
    // add a frame. In steps of 5 degrees the limit is 358.75: 71 steps make 355, so one more
    // follows, and 72 make 360.
    while (total < kView3dTwoPi - step / 4) {
        total += step;
        ++n;
    }
    return n;
}

std::string View3dSequenceName(const std::string& chosen, int32_t k)
{
    std::filesystem::path path(chosen);
    // Just the last extension goes: "run.v2.tif" with K = 7 becomes "run.v2007.bmp".
    path.replace_extension();
    return path.string() + vcl::Format("%.3d", {k}) + ".bmp";
}

TView3dModel::TView3dModel() : Mesh(std::make_unique<TMesh>())
{
    Palette.SetKind(TAPalette::kColor, 0);
    Mesh->BuildTestPattern();
}

void TView3dModel::SetPosition(const TAImage* image, double x, double y)
{
    // With an image 100 pixels wide X stays in 0..99, fractions included; without an image the
    // position is taken as it comes.
    if (image) {
        x = std::clamp(x, 0.0, static_cast<double>(image->Width() - 1));
        y = std::clamp(y, 0.0, static_cast<double>(image->Height() - 1));
    }
    PosX = x;
    PosY = y;
}

void TView3dModel::Render(const TAImage* image, int32_t w, int32_t h, bool antialias)
{
    if (View.Width() != w || View.Height() != h) View.SetSize(w, h);
    if (!image) {
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(View.Pixels32FromBottom(y), w, kView3dEmpty);
        return;
    }
    // The flag is used up by the first render that has an image, and a position set before then is
    // overwritten. Setting it again centres the next render.
    if (TakeCentre) {
        TakeCentre = false;
        PosX = image->Width() / 2;
        PosY = image->Height() / 2;
    }
    const int32_t x = std::clamp(TruncSafe(PosX), 0, image->Width());
    const int32_t y = std::clamp(TruncSafe(PosY), 0, image->Height());
    const double black = image->Visu.Black, white = image->Visu.White;
    // Stretches black..white over 4095 levels: 100..1100 gives 4.095 per unit. An empty or
    // reversed range gives 0, hence a flat surface instead of a division by zero.
    const float scale = white > black + 0.000000001 ? static_cast<float>(4095.0 / (white - black)) : 0.0f;
    // Five bytes of work space per pixel. The buffer grows but doesn't shrink, so later renders of
    // the same size or smaller allocate nothing here.
    const size_t need = static_cast<size_t>(5) * w * h;
    if (Planes.size() < need) Planes.resize(need);
    const int32_t n = View3dGridSide(w, h, Zoom);
    // The grid starts half its side before the centre's whole pixel, and the fraction goes along
    // separately: PosX 100.25 with a side of 145 starts at column 28 with 0.25 left over.
    Mesh->BuildFromImage(*image, n, n, x - n / 2, y - n / 2, static_cast<float>(PosX - std::floor(PosX)),
                         static_cast<float>(PosY - std::floor(PosY)), scale);
    Mesh->Render(View, Planes.data(), static_cast<float>(-Angle / kView3dDeg), 40, 0, 0, 5,
                 static_cast<float>(30 - 1.5 * Zoom), antialias ? 4 : 5, Palette);
}

namespace {

// The outer and inner loops of the cells for each octant of the view angle,
// so that farther cells are drawn first: rows or columns, up or down.
struct TView3dOctantOrder
{
    bool RowsOuter;
    bool OuterDown;
    bool InnerDown;
};
// Indexed by the angle in whole degrees divided by 45. In entry 0 the high rows lie farthest away,
// so rows run downwards on the outside and columns upwards inside; past 45 degrees the columns
// matter more and become the outer loop.
constexpr TView3dOctantOrder kView3dOctants[8] = {
    {true, true, false}, {false, false, true}, {false, false, false}, {true, false, false},
    {true, false, true}, {false, true, false}, {false, true, true},   {true, true, true},
};

// The blue byte marks what was drawn: fill, outline or, with any other value, background. Red and
// green are then free to carry the cell's ground line, so the two values must differ from each
// other and from the black surface's 0.
constexpr uint32_t kView3dFillBlue = 100;
constexpr uint32_t kView3dPenBlue = 50;

} // namespace

// Works in two passes: cells are painted far to near in colours that encode where their ground
// lies on the screen, then each visible pixel is decoded into a height and looked up in the
// palette. Blended edge colours would decode to wrong heights, hence the canvas's exact colours.
void TView3dModel::RenderClassic(const TAImage* image, int32_t w, int32_t h, IView3dCanvas& canvas)
{
    if (View.Width() != w || View.Height() != h) View.SetSize(w, h);
    if (!image) {
        Render(nullptr, w, h, false);
        return;
    }
    if (TakeCentre) {
        TakeCentre = false;
        PosX = image->Width() / 2;
        PosY = image->Height() / 2;
    }
    const int32_t X = std::clamp(TruncSafe(PosX), 0, image->Width());
    const int32_t Y = std::clamp(TruncSafe(PosY), 0, image->Height());
    const double black = image->Visu.Black, white = image->Visu.White;
    const float scale = white > black + 0.000000001 ? static_cast<float>(4095.0 / (white - black)) : 0.0f;

    int32_t cx = w / 2;
    int32_t base = h / 2 + 96;
    const int32_t n = std::clamp(RoundClamped(std::max(w, h) / Zoom) + 64, 1, 4096);
    const int32_t half = n / 2;
    // Whole degrees divided by 45 and cut off: 10 gives 0, 100 gives 2. A full 360 gives 8, which
    // wraps to 0.
    int32_t o = RoundClamped(Angle / kView3dDeg) / 45;
    if (o > 7) o -= 8;
    if (o < 0) o += 8;
    o = std::clamp(o, 0, 7);
    const double s = std::sin(Angle), c = std::cos(Angle);
    // The centre's fraction of a pixel, turned and scaled as the cells' corners are below, shifts
    // the whole drawing, so that panning by less than a pixel still moves the picture.
    const double fa = (PosX - std::floor(PosX)) * Zoom * 2, fb = (PosY - std::floor(PosY)) * Zoom * 2;
    cx -= RoundClamped(fa * c + fb * s);
    base += RoundClamped(fb * c - fa * s) / 2;
    // Wider than a cell can reach sideways from its first corner: at zoom 5 it is 18 pixels, while
    // a cell's diagonal spans at most about 14. A cell whose first corner lies beyond it can be
    // skipped unseen.
    const int32_t margin = (RoundClamped(Zoom) + 1) * 3;
    // Heights grow with the root of the zoom: 1 at zoom 5, about 1.73 at 15, where the ground
    // grows threefold.
    const double l = std::sqrt(Zoom / 5);

    canvas.Start(w, h);
    const auto cell = [&](int32_t col, int32_t row) {
        const int32_t ci[4] = {col, col + 1, col + 1, col};
        const int32_t cj[4] = {row, row, row + 1, row + 1};
        std::array<TPoint, 4> p{};
        int32_t py0 = 0;
        int32_t lifted[4];
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t g = image->DisplayByteAt(X + ci[k] - half, Y + cj[k] - half, scale);
            // One corner without a grey level drops the whole cell.
            if (g < 0) return;
            const double a = ci[k] - half, b = cj[k] - half;
            // The ground is drawn twice as wide as deep. Depth and lift both move a corner up the
            // screen, which is why the drawing order must hide the farther cells.
            const int32_t px = RoundClamped((a * c + b * s) * 2 * Zoom);
            const int32_t py = RoundClamped((b * c - a * s) * Zoom);
            if (k == 0) py0 = py;
            lifted[k] = RoundClamped(g * l);
            p[k] = {px + cx, base - py - lifted[k]};
        }
        if (p[0].x < -margin || p[0].x >= w + margin) return;
        if (std::all_of(p.begin(), p.end(), [](const TPoint& q) { return q.y < 0; })) return;
        if (std::all_of(p.begin(), p.end(), [h](const TPoint& q) { return q.y > h; })) return;
        // Sloping cells are shaded by shifting their encoded ground line: a surface falling
        // towards the right of the screen comes out darker, a rising one lighter, by at most 12
        // levels. Flat cells skip the two interpolated reads.
        if (!(lifted[0] == lifted[1] && lifted[1] == lifted[2] && lifted[2] == lifted[3])) {
            const float x1 = static_cast<float>(X + col - half + 0.5),
                        y1 = static_cast<float>(Y + row + 1 - half + 0.5);
            const double w1 = image->GetBilinearGray(x1, y1);
            const double w2 = image->GetBilinearGray(static_cast<float>(x1 + c), static_cast<float>(y1 + s));
            const double g = std::clamp(scale * (w1 - w2), -1000000.0, 1000000.0);
            py0 += std::clamp(RoundClamped(std::atan(g * 0.001) * 150), -12, 12);
        }
        const uint32_t k = static_cast<uint32_t>(std::clamp(base - py0, 0, 65535));
        // The ground line goes into two bytes, low one in red, high one in green: 300 becomes red
        // 44, green 1.
        const uint32_t rg = (k % 256) << 16 | (k / 256) << 8;
        canvas.Polygon(p, rg | kView3dFillBlue, rg | kView3dPenBlue);
    };
    const TView3dOctantOrder& order = kView3dOctants[o];
    for (int32_t u = 0; u < n; ++u) {
        const int32_t outer = order.OuterDown ? n - 1 - u : u;
        for (int32_t v = 0; v < n; ++v) {
            const int32_t inner = order.InnerDown ? n - 1 - v : v;
            if (order.RowsOuter)
                cell(inner, outer);
            else
                cell(outer, inner);
        }
    }
    // The drawing must be in View before the loop below recolours it in place.
    canvas.Finish(View);

    // Each drawn pixel's height above its cell's ground becomes its palette
    // index; outlines a quarter darker.
    for (int32_t top = 0; top < h; ++top) {
        uint32_t* row = View.Pixels32FromBottom(h - 1 - top);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x] & 0xFFFFFF;
            const uint32_t blue = p & 0xFF;
            if (blue != kView3dFillBlue && blue != kView3dPenBlue) {
                row[x] = 0;
                continue;
            }
            // A ground line of 300 seen at row 200 gives 100 + 20 = 120. Away from zoom 5 the
            // division takes the zoom's stretch out again, so a grey level keeps about the same
            // colour at each zoom.
            int32_t v = static_cast<int32_t>(((p >> 8) & 0xFF) * 256 + ((p >> 16) & 0xFF)) - top + 20;
            if (Zoom != 5) v = RoundClamped(v / l);
            v = std::clamp(v, 0, 255);
            if (blue == kView3dPenBlue) v = v * 3 / 4;
            row[x] = Palette.Packed[v] & 0xFFFFFF;
        }
    }
}

std::string TView3dModel::StatusText(const std::string& angleWord) const
{
    return "X = " + std::to_string(RoundClamped(PosX)) + "  Y = " + std::to_string(RoundClamped(PosY)) +
           "   " + angleWord + " = " + vcl::FormatFloat("0.0", View3dAngleDegrees(Angle)) + "\xC2\xB0";
}

TView3dModel::TKeyResult TView3dModel::KeyDown(const TAImage* image, int32_t key, vcl::TShiftState shift,
                                               int32_t w, int32_t h)
{
    // These three keys act whatever the shift state. The caller carries them out; nothing in the
    // model changes.
    if (key == vcl::VK_APPS) return krPopup;
    if (key == vcl::VK_ESCAPE) return krRollUp;
    if (key == 'A') return krToggleAntialias;
    // With Ctrl the arrows follow the image's own axes, one pixel at a time, instead of the view's
    // direction; other keys, zoom included, do nothing.
    if (shift.Contains(vcl::ssCtrl)) {
        switch (key) {
        case vcl::VK_LEFT:
            SetPosition(image, PosX - 1, PosY);
            return krMoved;
        case vcl::VK_RIGHT:
            SetPosition(image, PosX + 1, PosY);
            return krMoved;
        case vcl::VK_UP:
            SetPosition(image, PosX, PosY + 1);
            return krMoved;
        case vcl::VK_DOWN:
            SetPosition(image, PosX, PosY - 1);
            return krMoved;
        default:
            return krNone;
        }
    }
    const bool big = shift.Contains(vcl::ssShift);
    switch (key) {
    case vcl::VK_LEFT:
    case vcl::VK_RIGHT: {
        const double step = (big ? BigStep : SmallStep) * kView3dDeg;
        Angle += key == vcl::VK_LEFT ? step : -step;
        // One correction is enough because a step is expected to be shorter than a full turn.
        if (Angle > kView3dTwoPi) Angle -= kView3dTwoPi;
        if (Angle < 0) Angle += kView3dTwoPi;
        return krRedraw;
    }
    case vcl::VK_UP:
    case vcl::VK_DOWN: {
        const double reachX = big ? w / 8 + 2 : 4;
        const double reachY = big ? h / 8 + 2 : 4;
        // Up moves into the distance of the turned view, in whole pixels: at 10 degrees the short
        // reach of 4 gives dx = -1, dy = 4.
        const int32_t dx = RoundClamped(reachX * std::sin(-Angle));
        const int32_t dy = RoundClamped(reachY * std::cos(-Angle));
        const int32_t sign = key == vcl::VK_UP ? 1 : -1;
        SetPosition(image, PosX + sign * dx, PosY + sign * dy);
        return krMoved;
    }
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        return krDisplayRange;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        Zoom = std::min(Zoom + 1, 15.0);
        return krRedraw;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        Zoom = std::max(Zoom - 1, 5.0);
        return krRedraw;
    default:
        return krNone;
    }
}

void TView3dModel::RotateDrag(double angleAtPress, int32_t dx)
{
    // Reckoned from the angle at the press, so rounding to whole degrees doesn't add up over a
    // drag: 30 pixels turn it by 20 degrees.
    const double angle = angleAtPress + dx / 3.0 * 0.03490658503988659;
    Angle = std::nearbyint(angle / kView3dDeg) * kView3dDeg;
}

void TView3dModel::PanDrag(const TAImage* image, double posXAtPress, double posYAtPress, int32_t dx,
                           int32_t dy)
{
    // Vertical movement counts double because depth is drawn at half the scale of width. At zoom 5
    // and angle 0, 10 pixels sideways shift the centre by 4 image pixels.
    const double a = dx / Zoom * 2, b = dy / Zoom * 4;
    const double c = std::cos(Angle), s = std::sin(Angle);
    SetPosition(image, posXAtPress + (a * c + b * s), posYAtPress - (b * c - a * s));
}

void TView3dModel::ZoomDrag(double zoomAtPress, int32_t dy)
{
    // Five pixels make one zoom unit and fractions are kept: 12 pixels from zoom 5 give 7.4.
    Zoom = std::clamp(zoomAtPress + dy / 5.0, 5.0, 15.0);
}

// Changes the model's own Angle as it goes. A refused frame leaves it at that frame, while a
// completed turn ends with a render one step after the last file. SmallStep must be positive for
// the turn to end.
bool TView3dModel::SaveSequence(const std::string& chosen, const std::function<void()>& render,
                                const std::function<bool(const std::string&)>& write)
{
    Angle = static_cast<float>(10 * kView3dDeg);
    const double step = SmallStep * kView3dDeg;
    render();
    double total = 0;
    for (int32_t k = 0;; ++k) {
        if (!write(View3dSequenceName(chosen, k))) return false;
        Angle += step;
        if (Angle > kView3dTwoPi) Angle -= kView3dTwoPi;
        render();
        total += step;
        // The same limit as in View3dSequenceFrames, so both agree on the count: 5-degree steps
        // write files 000 to 071.
        if (total >= kView3dTwoPi - step / 4) return true;
    }
}

} // namespace ov
