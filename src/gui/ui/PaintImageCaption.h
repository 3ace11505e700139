#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace ov {

namespace vcl {
class TCanvas;
}

// Paints an image window's whole caption bar on Canvas, over Width x Height
// from (0, 0): the background of the active or inactive look, the caption
// text (a long one shortened in its middle, so the file name's start and its
// extension stay readable), and the three buttons at the right end, drawn
// into Strip (96 pixels wide, as high as CaptionStripHeight gives for
// Height) and copied: 1 minimise (restore while Minimised), 2 maximise,
// 3 close. With Hot, button HotButton (1..3) is highlighted.
void PaintImageCaption(vcl::TCanvas& canvas, int32_t width, int32_t height, QImage& strip,
                       const QString& caption, int32_t hotButton, bool minimised, bool active, bool hot);

// Text of more than 3 characters that is wider than Width (at least 30)
// keeps ((Width - Margin) x length div its width) div 2 - 1 characters at
// each end with "..." between; otherwise it is returned as it is.
QString ShortenTextMiddle(const QString& text, const vcl::TCanvas& canvas, int32_t width, int32_t margin);

} // namespace ov
