#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <QProxyStyle>
#include <QString>

#include <cstdint>
#include <vector>

namespace ov {

namespace vcl {
class TCanvas;
}

// The skinned look of the standard controls: flat two-pixel borders in
// place of the sunken ones (lists, edits, memos, number edits, text editors;
// a text editor tagged 10 an underline border instead), a flat combo
// frame with its own drop-down arrow, shaded page-control tabs, and group
// boxes and bevels as single flat lines, in colours from the button face
// (SkinColors.h). TMiscOptions.SkinControls (borders and combos) and
// TMiscOptions.SkinPages (page controls) are read at every paint; group
// boxes and bevels are always flat; a control whose Tag is 999 keeps the
// platform look.
//
// The painters draw on a canvas in the control's pixels; TSkinStyle runs
// them after Qt has painted each kind of control.

// The Tag of controls that keep the platform look.
constexpr int32_t kPlatformLookTag = 999;

// The flat border over the outer two pixels of a Width x Height window.
void PaintFlatBorder(vcl::TCanvas& canvas, int32_t width, int32_t height);
// The text editor tagged 10: a frame in the button shadow and an underline.
void PaintUnderlineBorder(vcl::TCanvas& canvas, int32_t width, int32_t height);
// The combo box's frames and, with ButtonArea, its drop-down button from
// Width - ScrollWidth - 2 with a downward arrow.
void PaintSkinFrame(vcl::TCanvas& canvas, int32_t width, int32_t height, bool enabled, bool buttonArea,
                    int32_t scrollWidth);
// A group box: its frame from half the caption's height down, the caption
// 8 pixels from the left (from the right for right-to-left reading) on Back,
// which interrupts the frame.
void PaintGroupBoxSkin(vcl::TCanvas& canvas, int32_t width, int32_t height, const QString& caption,
                       bool rightToLeft, vcl::TColor back);

// The shapes of a bevel.
enum class TBevelShape : uint8_t
{
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};
// A bevel as one flat line (or outline), whatever its style.
void PaintBevelSkin(vcl::TCanvas& canvas, int32_t width, int32_t height, TBevelShape shape);

// The shaded strips of a tab's header over Tab (from the top when the tab
// starts within 8 pixels of it); Dark is the dim face.
void PaintTabHeaderGradient(vcl::TCanvas& canvas, const TRect& tab, vcl::TColor face, bool active, bool dark);
// One tab of a page control as painted: its rectangle and caption.
struct TPageTab
{
    TRect Rect;
    QString Caption;
};
// A page control Width x Height with Tabs, Current the tab of the shown
// page: the frame (no sides with Tag 10 or 15, no bottom with Tag 15), the
// tabs (those scrolled out of view, right edge below 1, left out) and the
// header line.
void PaintPageControl(vcl::TCanvas& canvas, int32_t width, int32_t height, int32_t tag,
                      const std::vector<TPageTab>& tabs, int32_t current);

// The skin of borders and combo boxes applies to Widget now: the option is
// on and its Tag is not 999 (a widget that is no component has Tag 0).
bool SkinsControl(const QWidget* widget);
// The same for page controls.
bool SkinsPages(const QWidget* widget);

// The application style that paints the skins over the base style's
// painting.
class TSkinStyle : public QProxyStyle
{
public:
    // BaseKey names the style that paints everything else ("Fusion").
    explicit TSkinStyle(const QString& baseKey);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    // Lists, memos and editors that may take the flat border keep two pixels
    // for it.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// Makes TSkinStyle over the current style the application's style (once).
void InstallSkinStyle();

} // namespace ov
