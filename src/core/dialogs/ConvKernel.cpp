/*
 * Keeps the shared 15 x 15 convolution kernel and the grid of cell texts in step, and fills the
 * grid from formulas or from image data. The formula tools, the turn and the paste change texts
 * alone, so their result reaches the kernel when GridToKernel is called afterwards; the two
 * functions that read pixels end with that call themselves. Kernel rows count from the bottom and
 * grid rows from the top, hence the row flip in both copy directions. Indexes are not
 * range-checked here, so columns and rows must lie in 0 to 14.
 */
#include "dialogs/ConvKernel.h"

#include "base/NumberTexts.h"
#include "base/TextParsers.h"
#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Offsets -7 to 7 from this cell cover indexes 0 to 14; the linear index of the centre is 7 * 15 +
// 7 = 112.
constexpr int32_t kKernelCentre = 7;
constexpr int32_t kKernelLast = kGridSide - 1;

std::string CellText6(double v)
{
    return vcl::Format("%.6g", {v});
}

// The Gaussian weight at offset (i, j) in percent of the centre, to a tenth,
// 0 below 0.1.
double GaussTableValue(int32_t i, int32_t j, double sigma)
{
    // Rounding at a thousand and dividing by ten leaves one decimal. With sigma 1, offset (0, 1)
    // gives 606.53, then 607, then 60.7; offset (0, 4) gives 0.34 and so 0.
    const double v = RoundClamped(1000.0 * std::exp(-(i * i + j * j) / (2.0 * sigma * sigma))) / 10.0;
    return v < 0.1 ? 0.0 : v;
}

bool AskKernelValues(const TKernelAskFunc& ask, const std::string& caption, std::span<TKernelAsk> values)
{
    // An empty callback counts as a cancelled prompt, and the values are then left as they were.
    if (!ask || !ask(caption, values)) return false;
    // The answers are forced into their ranges here, so the callers' formulas can rely on them: a
    // sigma of 0 would divide by zero.
    for (TKernelAsk& value : values)
        value.Value = std::clamp(value.Value, value.Min, value.Max);
    return true;
}

// Value rounded to a whole number unless the image holds real values.
float KernelPixelValue(double value, bool floatData)
{
    // Both branches return a float, so whole-number images and real-valued ones share the code
    // that follows.
    return floatData ? static_cast<float>(value) : static_cast<float>(RoundClamped(value));
}

} // namespace

TKernelStore& KernelStore()
{
    // Built on the first call and kept until the program ends, so every caller works on the same
    // object.
    static TKernelStore store;
    return store;
}

void ResetKernelStore()
{
    // Assigns into the existing object, so references obtained earlier stay valid and see the
    // reset values.
    KernelStore() = TKernelStore{};
}

void KernelToGrid(TKernelGrid& grid)
{
    // Grid row 0 reads kernel indexes 210 to 224. Six significant digits are written, so a kernel
    // sent through the grid and back can lose the last digits of a float.
    const TConvGrid& kernel = KernelStore().CurrentKernel;
    for (int32_t g = 0; g < kGridSide; ++g)
        for (int32_t c = 0; c < kGridSide; ++c)
            grid.Cell(c, g) = CellText6(kernel[static_cast<size_t>((kKernelLast - g) * kGridSide + c)]);
}

void GridToKernel(const TKernelGrid& grid)
{
    TKernelStore& store = KernelStore();
    TBWImage& plane = KernelPlane();
    // The plane needs its size before the pixels are set. It keeps the grid's row order, whereas
    // the kernel array is flipped.
    plane.SetSize(kGridSide, kGridSide);
    for (int32_t g = 0; g < kGridSide; ++g)
        for (int32_t c = 0; c < kGridSide; ++c) {
            const auto v = static_cast<float>(TextToFloatLenient(grid.Cell(c, g)));
            store.CurrentKernel[static_cast<size_t>((kKernelLast - g) * kGridSide + c)] = v;
            plane.SetPixel(c, g, v);
        }
    // Runs after the copy loop because each element comes from the opposite end: element 0 needs
    // element 224, which belongs to the first grid row.
    for (size_t i = 0; i < store.CurrentKernel.size(); ++i)
        store.TurnedKernel[i] = store.CurrentKernel[store.CurrentKernel.size() - 1 - i];
}

void ResetKernel(TKernelGrid& grid)
{
    TConvGrid& kernel = KernelStore().CurrentKernel;
    kernel.fill(0.0f);
    kernel[kKernelCentre * kGridSide + kKernelCentre] = 1.0f;
    KernelToGrid(grid);
}

void SetGaussKernel(double sigma)
{
    TKernelStore& store = KernelStore();
    for (int32_t i = -kKernelCentre; i <= kKernelCentre; ++i)
        for (int32_t j = -kKernelCentre; j <= kKernelCentre; ++j) {
            const auto index = static_cast<size_t>((kKernelCentre + i) * kGridSide + kKernelCentre + j);
            store.CurrentKernel[index] = static_cast<float>(GaussTableValue(i, j, sigma));
            // The Gaussian depends on the squared offsets alone, so turning it by 180 degrees
            // changes nothing and both arrays take the same value.
            store.TurnedKernel[index] = store.CurrentKernel[index];
        }
}

bool GaussKernel(TKernelGrid& grid, const TKernelAskFunc& ask)
{
    std::array<TKernelAsk, 1> sigma{{{.Min = 0.3, .Max = 2.0, .Step = 0.1, .Value = 1.0}}};
    if (!AskKernelValues(ask, Translate("Sigma") + " ?", sigma)) return false;
    // No row flip is needed, as the table is symmetric. The kernel itself stays unchanged until
    // GridToKernel.
    for (int32_t i = -kKernelCentre; i <= kKernelCentre; ++i)
        for (int32_t j = -kKernelCentre; j <= kKernelCentre; ++j)
            grid.Cell(kKernelCentre + j, kKernelCentre + i) =
                vcl::FloatToStr(GaussTableValue(i, j, sigma[0].Value));
    return true;
}

bool MotionBlurKernel(TKernelGrid& grid, const TKernelAskFunc& ask)
{
    std::array<TKernelAsk, 2> values{{{.Min = 2.0, .Max = 12.0, .Step = 0.5, .Value = 4.0},
                                      {.Min = -360.0, .Max = 360.0, .Step = 5.0, .Value = 0.0}}};
    if (!AskKernelValues(ask, Translate("Length") + ", " + Translate("Angle") + " ?", values)) return false;
    // The weight is full up to h1 along the trail and falls to 0 at h. For length 4 these are 1.5
    // and 2.5, so at angle 0 the middle row holds 0.5, 1, 1, 1, 0.5, which adds up to 4. The
    // greatest length, 12, gives h = 6.5 and still fits the grid.
    const double h = values[0].Value / 2.0 + 0.5;
    const double h1 = h - 1.0;
    const double a = values[1].Value * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    for (int32_t i = -kKernelCentre; i <= kKernelCentre; ++i)
        for (int32_t j = -kKernelCentre; j <= kKernelCentre; ++j) {
            // Turns the cell offset into trail coordinates: u runs along the trail, v across it.
            // At 90 degrees u equals i, so the trail stands upright.
            const double u = j * ca + i * sa;
            const double v = -j * sa + i * ca;
            double w = std::clamp(1.0 - std::fabs(v), 0.0, 1.0);
            if (std::fabs(u) > h)
                w = 0.0;
            else if (std::fabs(u) > h1)
                w *= 1.0 - (std::fabs(u) - h1);
            w = RoundClamped(w * 100.0) / 100.0;
            // Row 7 - i puts positive i above the centre, so a growing angle turns the trail
            // counterclockwise on screen.
            grid.Cell(kKernelCentre + j, kKernelCentre - i) = vcl::Format("%.3g", {w});
        }
    return true;
}

void RotateKernel180(TKernelGrid& grid)
{
    // The copy is needed because writing in place would overwrite texts that are still to be read.
    const TKernelGrid texts = grid;
    for (int32_t g = 0; g < kGridSide; ++g)
        for (int32_t c = 0; c < kGridSide; ++c)
            grid.Cell(kKernelLast - c, kKernelLast - g) = texts.Cell(c, g);
}

void KernelFromImage(TKernelGrid& grid, const TAImage& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    // Whole-number division: columns 10 to 13 give centre 11.
    const int32_t cx = (x1 + x2) / 2;
    const int32_t cy = (y1 + y2) / 2;
    // Rounded like the pixels of a whole-number image, so the differences stay whole as well.
    const float b = KernelPixelValue(image.LocalBackground(cx, cy), image.FloatData);
    for (int32_t y = cy - kKernelCentre; y <= cy + kKernelCentre; ++y)
        for (int32_t x = cx - kKernelCentre; x <= cx + kKernelCentre; ++x) {
            float value = 0.0f;
            if (x >= x1 && x <= x2 && y >= y1 && y <= y2)
                value = std::max(KernelPixelValue(image.GetPixelGray(x, y) - b, image.FloatData), 0.0f);
            // The column is mirrored here, and GridToKernel flips the row. The pixel 2 right of
            // the centre and 3 up in y goes to grid cell (5, 10), which is kernel row 4, column 5.
            grid.Cell(cx - x + kKernelCentre, y - cy + kKernelCentre) = CellText6(value);
        }
    GridToKernel(grid);
}

void KernelFromStar(TKernelGrid& grid, const TAImage& image, const TStarItem& star)
{
    // A star found without a background measurement takes the image's sky
    // around it: the marker value would swamp every cell.
    const double background = star.Background == static_cast<float>(kStarNotGiven)
                                  ? image.LocalBackground(star.X, star.Y)
                                  : star.Background;
    const float b = KernelPixelValue(background, image.FloatData);
    // With FWHM 3 the reach is 6: offset (6, 0) is taken, while (5, 4) at 6.4 gets 0 without its
    // pixel being read.
    const double reach = 2.0 * star.FWHM;
    for (int32_t i = -kKernelCentre; i <= kKernelCentre; ++i)
        for (int32_t j = -kKernelCentre; j <= kKernelCentre; ++j) {
            float value = 0.0f;
            if (std::sqrt(static_cast<double>(i * i + j * j)) <= reach) {
                const float pixel = image.GetPixelGray(RoundClamped(star.Xc + j), RoundClamped(star.Yc + i));
                value = KernelPixelValue(std::max(pixel - b, 0.0f), image.FloatData);
            }
            grid.Cell(kKernelCentre - j, kKernelCentre + i) = CellText6(value);
        }
    GridToKernel(grid);
}

bool KernelFromDocument(TKernelGrid& grid, TAstroDocument& document, const std::string& caption)
{
    // A rectangle wins over a star. The copy is normalised, leaving the document's selection
    // alone; with swapped edges the range test in KernelFromImage would reject every pixel.
    if (document.HasRectSelection()) {
        TSelRect rect = document.SelRect;
        rect.Normalize();
        ResetKernel(grid);
        KernelFromImage(grid, *document.Image, rect.X1, rect.X2, rect.Y1, rect.Y2);
        return true;
    }
    // Exactly one star is required; with several there is no telling which to take, so the message
    // appears.
    if (document.Stars.Count() == 1) {
        ResetKernel(grid);
        KernelFromStar(grid, *document.Image, *document.Stars.GetItem(0));
        return true;
    }
    vcl::ShowInfoBox(caption, Translate("Please select a star or a rectangle"));
    return false;
}

bool KernelGridKeyPress(char& key)
{
    constexpr char kBackspace = 8, kEnter = 13, kCtrlC = 3, kCtrlV = 22, kEsc = 27;
    // Comes before the filter, so a locale's comma has already become a point when it is tested.
    if (key == DecimalSeparatorChar()) key = '.';
    if ((key >= '0' && key <= '9') || key == '-' || key == '.' || key == kBackspace || key == kEnter)
        return true;
    if (key != kCtrlC && key != kCtrlV && key != kEsc) vcl::Beep();
    return false;
}

bool KernelGridPaste(TKernelGrid& grid, const std::string& text)
{
    // from_chars also reads "inf" and "nan"; only digits, a sign, "." and an
    // exponent make a number here.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "1-2" stops after the 1 and is refused, as are
    // "1e999", which overflows, and "+1", since from_chars takes no leading plus.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    grid.Cell(grid.Col, grid.Row) = text;
    return true;
}

TKernelCellRing KernelCellRing(int32_t column, int32_t row)
{
    const int32_t dx = column - kKernelCentre, dy = row - kKernelCentre;
    // The larger of the two distances makes square rings around the centre; those at 2, 4 and 6
    // get an outline.
    const int32_t m = std::max(std::abs(dx), std::abs(dy));
    TKernelCellRing ring;
    if (m == 0 || m % 2 != 0 || m > 6) return ring;
    ring.Color = m == 4 ? 0x103070u : 0x503020u;
    // A corner cell satisfies two of these tests: (9, 9) has dx = dy = 2 and gets the right and
    // the bottom edge, while (9, 7) gets the right edge alone.
    ring.Right = dx > 0 && std::abs(dx) >= std::abs(dy);
    ring.Left = dx < 0 && std::abs(dx) >= std::abs(dy);
    ring.Bottom = dy > 0 && std::abs(dy) >= std::abs(dx);
    ring.Top = dy < 0 && std::abs(dy) >= std::abs(dx);
    return ring;
}

} // namespace ov
