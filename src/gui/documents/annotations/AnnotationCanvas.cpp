/*
 * Measures and draws annotation texts directly in a bitmap's pixels. SetFont() keeps the drawing
 * font, the layout font and the metrics in step, and the measuring and drawing methods rely on
 * them. Each drawing method adds the area it may have reached to one dirty rectangle, which the
 * destructor uses to reset the top bytes. The bitmap is therefore ready for its other readers only
 * once the canvas is gone.
 */
#include "documents/annotations/AnnotationCanvas.h"

#include "base/Colors.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "vcl/QtColors.h"
#include "vcl/TBitmap.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace ov {

namespace {

// Row 0 must lie at the lowest address with the others following at BytesPerRow(), since QImage
// finds each row by adding that stride.
QImage ImageOverBitmap(vcl::TBitmap& bitmap)
{
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                  QImage::Format_RGB32);
}

// A string_view need not end in a zero, so its length is passed along.
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::Alignment BoxAlignment(TAnnBoxAlign align)
{
    switch (align) {
    case abaCenter:
        return Qt::AlignHCenter;
    case abaRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// canvas_ is built on image_, so image_ must stay declared before it.
TQtAnnotationTextCanvas::TQtAnnotationTextCanvas(vcl::TBitmap& bitmap)
    : image_(ImageOverBitmap(bitmap)), canvas_(image_)
{
    canvas_.Brush.Style = vcl::bsClear;
    // Gives metrics_ a value from the start; measuring before the caller's first SetFont() would
    // otherwise read an empty optional.
    SetFont({});
}

TQtAnnotationTextCanvas::~TQtAnnotationTextCanvas()
{
    // One rectangle surrounds all texts drawn, clipped to the image because text may run over the
    // edge. A pixel 0xFF102030 becomes 0x00102030. If nothing was drawn the rectangle is empty and
    // neither loop runs.
    const QRect area = dirty_ & image_.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            row[x] &= 0x00FFFFFFu;
    }
}

void TQtAnnotationTextCanvas::SetFont(const TAnnFont& font)
{
    canvas_.Font.Name = QString::fromStdString(font.Name);
    canvas_.Font.Size = std::max(1, font.Size);
    canvas_.Font.Color = font.Color;
    canvas_.Font.Bold = font.Bold;
    canvas_.Font.Italic = font.Italic;
    // Taken after all fields are set, so that wrapping and metrics use the same font as the
    // canvas. Sizes below 1 were raised to 1.
    font_ = canvas_.Font.ToQFont();
    metrics_.emplace(font_);
}

int32_t TQtAnnotationTextCanvas::TextWidth(std::string_view text)
{
    return metrics_->horizontalAdvance(FromUtf8(text));
}

// Depends on the font alone: an empty text is as high as any other single line.
int32_t TQtAnnotationTextCanvas::TextHeight(std::string_view)
{
    return metrics_->height();
}

void TQtAnnotationTextCanvas::TextOutAligned(int32_t x, int32_t y, TAnnTextAlign align, std::string_view text,
                                             bool halo)
{
    const QString s = FromUtf8(text);
    const int32_t w = canvas_.TextWidth(s);
    const int32_t h = metrics_->height();
    const int32_t ascent = metrics_->ascent();
    int32_t left = x;
    // The baseline cases keep this top. With x 100, y 50, width 40, height 16 and ascent 12,
    // ataRightBaseline draws from (60, 38), ataCenterBottom from (80, 34) and ataCenterTop from
    // (80, 50).
    int32_t top = y - ascent;
    switch (align) {
    case ataCenterBottom:
        left = x - w / 2;
        top = y - h;
        break;
    case ataCenterTop:
        left = x - w / 2;
        top = y;
        break;
    case ataRightBaseline:
        left = x - w;
        break;
    case ataCenterBaseline:
        left = x - w / 2;
        break;
    case ataLeftBaseline:
        break;
    }
    CanvasTextOutHalo(canvas_, left, top, s, halo);
    // Glyphs may overhang their advance a little; the halo adds a pixel.
    Touch(QRect(left - h / 2 - 1, top - 1, w + h + 2, h + 2));
}

QStringList TQtAnnotationTextCanvas::WrappedLines(int32_t width, const QString& text) const
{
    QStringList lines;
    QString paragraphs = text;
    // CR LF pairs go first; replacing single CRs before them would turn each pair into two line
    // breaks.
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (const QString& paragraph : paragraphs.split(QChar('\n'))) {
        // An empty paragraph still takes a line, so "a", two line feeds and "b" give three lines,
        // and an empty text gives one.
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the length
            // is read. Wrapping happens between words only; a word wider than the box stays whole.
            line.setLineWidth(std::max(1, width));
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

// Only the rectangle's width matters; the result may exceed its height.
int32_t TQtAnnotationTextCanvas::WrappedTextHeight(const TRect& rect, std::string_view text)
{
    return static_cast<int32_t>(WrappedLines(rect.Right - rect.Left, FromUtf8(text)).size()) *
           metrics_->height();
}

void TQtAnnotationTextCanvas::DrawWrappedText(const TRect& rect, TAnnBoxAlign align, std::string_view text,
                                              bool halo)
{
    const int32_t width = rect.Right - rect.Left;
    if (width <= 0 || rect.Bottom <= rect.Top) return;
    QStringList lines = WrappedLines(width, FromUtf8(text));
    const int32_t lineHeight = metrics_->height();
    // The last line that fits whole takes what is left, cut with an ellipsis.
    const qsizetype fit = std::max<qsizetype>(1, (rect.Bottom - rect.Top) / lineHeight);
    // A box 50 high with lines of 16 fits 3. Of five lines, the first two stay and the last three
    // are joined and shortened to the width. A box lower than one line still gets one, cut by the
    // clip.
    if (lines.size() > fit) {
        const QString rest = lines.mid(fit - 1).join(QChar(' '));
        lines = lines.mid(0, fit - 1);
        lines.append(metrics_->elidedText(rest, Qt::ElideRight, width));
    }
    const QRect box(rect.Left, rect.Top, width, rect.Bottom - rect.Top);
    QPainter painter(&image_);
    painter.setClipRect(box);
    painter.setFont(font_);
    // The lines are already wrapped, so Qt must not break them again.
    const int flags = static_cast<int>(BoxAlignment(align) | Qt::AlignTop) | Qt::TextSingleLine;
    auto drawLines = [&](int32_t dx, int32_t dy) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(box.left() + dx, box.top() + dy + static_cast<int32_t>(i) * lineHeight, width,
                             lineHeight, flags, lines[i]);
    };
    // The halo is the same text drawn eight times, one pixel off in each direction, before the
    // text itself covers the middle. The clip keeps it inside the box, so marking the box as
    // touched is enough.
    if (halo) {
        painter.setPen(vcl::ToQColor(ShadowColorOf(vcl::SysColor(canvas_.Font.Color))));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) drawLines(dx, dy);
    }
    painter.setPen(vcl::ToQColor(canvas_.Font.Color));
    drawLines(0, 0);
    Touch(box);
}

void InstallAnnotationTextCanvas()
{
    SetAnnotationTextCanvasMaker([](vcl::TBitmap& bitmap) -> std::unique_ptr<IAnnotationTextCanvas> {
        // These are the constructor's preconditions; a bitmap that fails them gets no canvas, and
        // the caller receives a null pointer.
        if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit)
            return nullptr;
        return std::make_unique<TQtAnnotationTextCanvas>(bitmap);
    });
}

} // namespace ov
