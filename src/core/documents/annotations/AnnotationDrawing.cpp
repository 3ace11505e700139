// Drawing annotations: the figure on the 32-bit surface with the
// anti-aliased shapes, the text through the text canvas of the window layer.
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/drawing/Img32Shapes.h"
#include "platform/Processor.h"
#include "vcl/Screen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ov {

namespace {

constexpr uint32_t kHandleFill = 0xE0E0E0;
constexpr uint32_t kHandleBorder = 0x909090;
constexpr int32_t kTextGap = 12;

// Holds the one maker shared by SetAnnotationTextCanvasMaker and MakeAnnotationTextCanvas. As a
// local static it is constructed on first use, so it can be set even while other globals are still
// being initialised.
TAnnotationTextCanvasMaker& AnnTextCanvasMaker()
{
    static TAnnotationTextCanvasMaker maker;
    return maker;
}

// Transparency is a percentage: 25 gives opacity 0.75, and 100 or more gives 0.
float FigureOpacity(const TAnnotation& a)
{
    return std::clamp(1.0f - static_cast<float>(a.Transparency) / 100.0f, 0.0f, 1.0f);
}

// Needs a.Logo to be non-null, even for a logo that is not loaded yet.
void DrawLogo(const TAnnotation& a, TImg32& surface, float opacity)
{
    const TAnnRect& r = a.Rect;
    const TAnnotationLogo& logo = *a.Logo;
    if (!logo.Loaded) {
        surface.DrawLogoPlaceholder(r.x1, r.x2, r.y1, r.y2, opacity);
        return;
    }
    const bool sse = platform::UseSSE();
    const double g = 2.0 * a.FigureWidth;
    // The smaller of the two ratios makes the picture fit both ways with its proportions kept. A
    // rectangle 97 wide with FigureWidth 1 offers 97 + 2 + 1 = 100; for a picture 400 wide that
    // gives 0.25, if the height allows as much.
    const double m = std::min((static_cast<double>(r.Width()) + g + 1) / logo.Picture.Width,
                              (static_cast<double>(r.Height()) + g + 1) / logo.Picture.Height);
    // A logo is never enlarged; strong reductions read the smaller copies.
    if (m >= 1) {
        logo.Picture.DrawCenteredTo(surface, r.CenterX(), r.CenterY(), opacity, sse);
    } else if (m > 0.4) {
        logo.Picture.DrawScaledTo(surface, r.CenterX(), r.CenterY(), opacity, static_cast<float>(m), sse);
    } else if (m > 0.2) {
        // The factor is doubled to make up for the smaller copy: m = 0.25 draws Half at 0.5.
        // Quarter below takes four times m for the same reason.
        logo.Half.DrawScaledTo(surface, r.CenterX(), r.CenterY(), opacity, static_cast<float>(2 * m), sse);
    } else {
        logo.Quarter.DrawScaledTo(surface, r.CenterX(), r.CenterY(), opacity, static_cast<float>(4 * m), sse);
    }
}

// A kind without a case draws no figure, but DrawAnnotation still goes on to its text.
void DrawFigure(const TAnnotation& a, TImg32& surface)
{
    const float opacity = FigureOpacity(a);
    const TAnnRect& r = a.Rect;
    const uint32_t c = a.FigureColor;
    const int32_t w = a.FigureWidth;
    switch (a.Kind) {
    case akEllipse:
    case akCircle:
        InitEllipseShape(r.x1, r.y1, r.x2, r.y2, c, w, a.Kind == akCircle).Draw(surface, opacity);
        break;
    case akArrow:
        InitLineShape(r.x1, r.y1, r.x2, r.y2, c, w).Draw(surface, opacity);
        break;
    case akRuler:
        InitRulerShape(r.x1, r.y1, r.x2, r.y2, c, w, a.Sections).Draw(surface, opacity);
        break;
    case akTextBox:
        // Here the passed value rises with Transparency instead of falling as in FigureOpacity: 50
        // passes 128, and 0 draws no box at all, leaving just the text.
        if (a.Transparency >= 1)
            surface.FillRoundBox(r.x1, r.x2, r.y1, r.y2, c,
                                 static_cast<int32_t>(std::nearbyint(a.Transparency / 100.0 * 256)), w);
        break;
    case akLogo:
        DrawLogo(a, surface, opacity);
        break;
    case akRectangle:
    case akSquare:
    case akCorners:
        InitBoxShape(r.x1, r.y1, r.x2, r.y2, c, w, a.Kind == akSquare, a.Kind == akCorners)
            .Draw(surface, opacity);
        break;
    case akCross:
    case akCrossV:
    case akCrossH:
    case akCrossNE:
    case akCrossSE:
    case akCrossSW:
    case akCrossNW: {
        // North, south, east, west for each of the seven crosses.
        static constexpr bool kArms[7][4] = {
            {true, true, true, true},   {true, true, false, false}, {false, false, true, true},
            {true, false, true, false}, {false, true, true, false}, {false, true, false, true},
            {true, false, false, true},
        };
        // The index relies on the seven cross kinds being consecutive in the enumeration, in the
        // order of the case labels above. Adding or moving a kind means changing the table with
        // it.
        const bool* arms = kArms[a.Kind - akCross];
        InitCrossShape(r.x1, r.y1, r.x2, r.y2, c, w, arms[0], arms[1], arms[2], arms[3])
            .Draw(surface, opacity);
        break;
    }
    case akPoint:
        InitDiskShape(static_cast<float>(r.CenterX()), static_cast<float>(r.CenterY()), c, w)
            .Draw(surface, opacity);
        break;
    default:
        break;
    }
}

TAnnFont FontOf(const TAnnotation& a)
{
    TAnnFont font;
    font.Name = a.TextName;
    // Scales the size to 96 dots per inch: 12 on a 144 dpi screen becomes 8. The lower limit of 1
    // keeps the division from failing.
    font.Size = a.TextSize * 96 / std::max(1, vcl::ScreenPixelsPerInch());
    font.Color = SwapRB(a.TextColor);
    // TextStyle is a set of bits: 1 bold, 2 italic, and 4 the halo read by HasHalo, so 5 means
    // bold with a halo.
    font.Bold = (a.TextStyle & 1) != 0;
    font.Italic = (a.TextStyle & 2) != 0;
    return font;
}

bool HasHalo(const TAnnotation& a)
{
    return (a.TextStyle & 4) != 0;
}

void DrawTextBox(const TAnnotation& a, IAnnotationTextCanvas& canvas, int32_t h, const std::string& text)
{
    const TAnnRect& r = a.Rect;
    // Annotation rows count up from the bottom and canvas rows down from the top, so y becomes h -
    // y - 1. With h = 100, rows 10 to 30 become Top 69 and Bottom 89. The minima and maxima are
    // needed because the corners may come in either order.
    TRect box{std::min(r.x1, r.x2), h - std::max(r.y1, r.y2) - 1, std::max(r.x1, r.x2),
              h - std::min(r.y1, r.y2) - 1};
    // The range test depends on the order of the position values. With 100 rows of room and a text
    // 40 high, atpDown moves the top by 60 and the others in the range by 30. A text that does not
    // fit keeps the top edge, so its beginning stays in the box.
    if (a.TextPos >= atpDown && a.TextPos <= atpCenter) {
        const int32_t textHeight = canvas.WrappedTextHeight(box, text);
        const int32_t room = box.Bottom - box.Top;
        if (textHeight < room) box.Top += a.TextPos == atpDown ? room - textHeight : (room - textHeight) / 2;
    }
    const TAnnBoxAlign align = a.TextPos == atpCenter  ? abaCenter
                               : a.TextPos == atpRight ? abaRight
                                                       : abaLeft;
    canvas.DrawWrappedText(box, align, text, HasHalo(a));
}

// How the first of several lines moves up: all of them above for "Top",
// half for the side and centre places, none for "Down".
enum class TAnnLinesFrom : uint8_t
{
    Top,
    Down,
    Middle
};

// An anchor point in canvas coordinates, with V counted from the top. Align says which point of
// the text sits on the anchor, and Lines how a text of several lines spreads around it.
struct TAnnTextPlace
{
    int32_t U = 0;
    int32_t V = 0;
    TAnnTextAlign Align = ataCenterBaseline;
    TAnnLinesFrom Lines = TAnnLinesFrom::Middle;
};

// An explicit top, down, left or right applies to all kinds alike; for other positions the kind
// decides, so that the text keeps clear of the lines of the figure.
TAnnTextPlace TextPlaceOf(const TAnnotation& a, int32_t h)
{
    const TAnnRect& r = a.Rect;
    const int32_t ux = r.CenterX();
    const int32_t top = h - std::max(r.y1, r.y2) - 5;
    const int32_t down = h - std::min(r.y1, r.y2) + 3;
    // The baseline lies half the text size below the centre row, which puts the letters roughly
    // around the centre: with h = 100, a centre at 20 and size 12, the centre row is 79 and the
    // baseline 85.
    const int32_t vc = h + a.TextSize / 2 - r.CenterY() - 1;
    switch (a.TextPos) {
    case atpTop:
        return {ux, top, ataCenterBottom, TAnnLinesFrom::Top};
    case atpDown:
        return {ux, down, ataCenterTop, TAnnLinesFrom::Down};
    case atpLeft:
        return {std::min(r.x1, r.x2) - kTextGap, vc, ataRightBaseline, TAnnLinesFrom::Middle};
    case atpRight:
        return {std::max(r.x1, r.x2) + kTextGap, vc, ataLeftBaseline, TAnnLinesFrom::Middle};
    default:
        break;
    }
    switch (a.Kind) {
    case akArrow:
        // The text stands at the first end of the arrow, on the side away from the line: below it
        // when the arrow runs upwards from there, otherwise above.
        if (r.y1 < r.y2) return {r.x1, h - r.y1 + 3, ataCenterTop, TAnnLinesFrom::Down};
        return {r.x1, h - r.y1 - 5, ataCenterBottom, TAnnLinesFrom::Top};
    case akCrossH:
    case akCrossSE:
    case akCrossSW:
        // These crosses have no north arm, so the text goes into the free upper half, midway
        // between centre and top. The two kinds below lack the south arm and use the lower half.
        return {ux, (vc + top) / 2, ataCenterBottom, TAnnLinesFrom::Top};
    case akCrossNE:
    case akCrossNW:
        return {ux, (vc + down) / 2, ataCenterTop, TAnnLinesFrom::Down};
    case akCrossV:
        // With no west arm the text can stand left of the vertical line, its right end midway
        // between the centre and the usual left place.
        return {(ux + std::min(r.x1, r.x2) - kTextGap) / 2, vc, ataRightBaseline, TAnnLinesFrom::Middle};
    default:
        return {ux, vc, ataCenterBaseline, TAnnLinesFrom::Middle};
    }
}

void DrawPlacedText(const TAnnotation& a, IAnnotationTextCanvas& canvas, int32_t h, const std::string& text)
{
    const TAnnTextPlace place = TextPlaceOf(a, h);
    const bool halo = HasHalo(a);
    if (text.find('\r') == std::string::npos) {
        canvas.TextOutAligned(place.U, place.V, place.Align, text, halo);
        return;
    }
    std::vector<std::string_view> lines;
    const std::string_view all(text);
    // Two carriage returns in a row, or one at the end, give an empty line that still takes up its
    // height. The views point into text, which must outlive them.
    for (size_t start = 0;;) {
        const size_t cr = all.find('\r', start);
        lines.push_back(
            all.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start));
        if (cr == std::string_view::npos) break;
        start = cr + 1;
    }
    const int32_t lineHeight = static_cast<int32_t>(std::nearbyint(a.TextSize * 1.5));
    const int32_t crs = static_cast<int32_t>(lines.size()) - 1;
    int32_t v = place.V;
    // Size 20 gives a line height of 30. With three lines, "Top" starts 60 higher, so the last
    // line lands on the anchor; "Middle" starts 30 higher, so the second one does.
    if (place.Lines == TAnnLinesFrom::Top) v -= lineHeight * crs;
    if (place.Lines == TAnnLinesFrom::Middle) v -= lineHeight * crs / 2;
    for (const std::string_view line : lines) {
        canvas.TextOutAligned(place.U, v, place.Align, line, halo);
        v += lineHeight;
    }
}

void DrawAnnotationText(const TAnnotation& a, const TImg32& surface, IAnnotationTextCanvas& canvas,
                        const TAnnParams& params)
{
    if (a.TextPos >= atpNone || a.Text.empty()) return;
    // The font must be set before the text box measures its wrapped height.
    canvas.SetFont(FontOf(a));
    const std::string text = ExpandAnnotationMacros(a.Text, a.Rect, params);
    if (a.Kind == akTextBox)
        DrawTextBox(a, canvas, surface.Height, text);
    else
        DrawPlacedText(a, canvas, surface.Height, text);
}

bool IsHiddenSaturationMark(const TAnnotation& a)
{
    return GlobalOptions.HideDetectionMarks && IsSaturationMark(a);
}

} // namespace

// Only canvases made after this call use the new maker. With an empty one MakeAnnotationTextCanvas
// gives null, and annotations are drawn without text.
void SetAnnotationTextCanvasMaker(TAnnotationTextCanvasMaker maker)
{
    AnnTextCanvasMaker() = std::move(maker);
}

std::unique_ptr<IAnnotationTextCanvas> MakeAnnotationTextCanvas(vcl::TBitmap& bitmap)
{
    const TAnnotationTextCanvasMaker& maker = AnnTextCanvasMaker();
    return maker ? maker(bitmap) : nullptr;
}

void TAnnotation::DrawHandles(TImg32& surface) const
{
    InitSelectionFrame(Rect.x1, Rect.y1, Rect.x2, Rect.y2, kHandleFill, kHandleBorder)
        .Draw(surface, Rect.HandleSize());
}

// Moves the text to the opposite side when it would leave an image of w by h. The tests take x1 as
// the left and y1 as the lower edge, so the corners must be in order. With x1 = 50 and a text 45
// wide, 50 - 45 - 12 is below 0 and left becomes right.
void TAnnotation::FitTextPosition(IAnnotationTextCanvas& canvas, int32_t w, int32_t h)
{
    canvas.SetFont(FontOf(*this));
    const int32_t textWidth = canvas.TextWidth(Text);
    const int32_t textHeight = canvas.TextHeight(Text);
    switch (TextPos) {
    case atpDown:
        // Rows count from the bottom, so y1 is the room beneath the figure.
        if (textHeight >= Rect.y1) TextPos = atpTop;
        break;
    case atpLeft:
        if (Rect.x1 - textWidth - kTextGap < 0) TextPos = atpRight;
        break;
    case atpRight:
        if (Rect.x2 + textWidth + kTextGap >= w) TextPos = atpLeft;
        break;
    case atpTop:
        if (Rect.y2 + textHeight + 1 >= h) TextPos = atpDown;
        break;
    default:
        break;
    }
}

// The figure comes first so that the text lies on top of it. A null canvas is allowed and leaves
// the text out.
void DrawAnnotation(const TAnnotation& annotation, TImg32& surface, IAnnotationTextCanvas* canvas,
                    const TAnnParams& params)
{
    if (!surface.HasBitmap()) return;
    DrawFigure(annotation, surface);
    if (canvas != nullptr) DrawAnnotationText(annotation, surface, *canvas, params);
}

void DrawAnnotationList(const TAnnotationList& list, vcl::TBitmap& bitmap, const TAnnParams& params)
{
    TImg32 surface(true);
    surface.AttachBitmap(bitmap);
    // Made on the same bitmap as the surface, so that figures and text end up in one picture.
    const std::unique_ptr<IAnnotationTextCanvas> canvas = MakeAnnotationTextCanvas(bitmap);
    for (const auto& item : list.Items) {
        // Skipping here also leaves out the handles of a hidden mark that is selected.
        if (IsHiddenSaturationMark(*item)) continue;
        DrawAnnotation(*item, surface, canvas.get(), params);
        // Handles follow their own item at once, so a later item in the list can cover them.
        if (item->Selected) item->DrawHandles(surface);
    }
}

} // namespace ov
