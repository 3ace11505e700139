#pragma once

#include "documents/view/ChildGeometry.h"

#include <QString>

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
class TCanvas;
} // namespace vcl

// The caption glyphs of the data module (grey masks); an empty bitmap
// before the data module is made.
enum class TTitleGlyph : uint8_t
{
    LockOpen,
    LockClosed,
    Minimize,
    Maximize,
    Close,
    Restore
};
const vcl::TBitmap& TitleGlyph(TTitleGlyph glyph);

// Paints an image window's own caption and frame on Canvas, in the window's
// pixels (Canvas may cover less than the window: what lies outside is left
// out). Frame gives the window's width and its frame and caption sizes,
// WindowHeight its height. Buttons is the button strip, three cells of its
// width div 3 (96 pixels wide, CaptionStripHeight high: made on the first
// call), drawn at (window width - frame width - its width, frame height) with
// the caption glyphs of the data module: 1 minimise (restore while
// Minimised), 2 maximise, 3 close; HotType (1..3) lights one. Unless
// ButtonsOnly, the caption text left of the strip (shortened in its middle,
// and cut to a short form while minimised, see MinimisedCaptionText) YExtra
// lower than centred, the frame strips around the window and its outline.
void PaintImageCaption(vcl::TCanvas& canvas, const TCaptionFrame& frame, int32_t windowHeight,
                       vcl::TBitmap& buttons, const QString& caption, int32_t yExtra, int32_t hotType,
                       bool minimised, bool active, bool buttonsOnly);

// The caption of a minimised image window: a text longer than 6 characters
// loses a leading "#" and keeps its first 4 characters, "..", and the 2
// characters before its last "." (its last 2 without a "." after the first
// character): "#12 m31_long.fits" gives "12 m..ng".
QString MinimisedCaptionText(const QString& text);

// The title strip of an image window, Width x Height: with WithText the text
// from x 10 with an end ellipsis, then the close glyph filling Bitmap
// (Height x Height, lit when Hot) at Width - Height - Gap, and an outline
// that is bluer when Active.
void PaintImageTitleStrip(vcl::TCanvas& canvas, int32_t width, int32_t height, int32_t gap,
                          vcl::TBitmap& bitmap, const QString& text, bool withText, bool hot, bool active);

// Text of more than 3 characters that is wider than Width (at least 30)
// keeps ((Width - Margin) x length div its width) div 2 - 1 characters at
// each end with "..." between; otherwise it is returned as it is.
QString ShortenTextMiddle(const QString& text, const vcl::TCanvas& canvas, int32_t width, int32_t margin);

} // namespace ov
