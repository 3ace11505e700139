#pragma once

#include "documents/annotations/AnnotationTextCanvas.h"
#include "vcl/TCanvas.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <optional>

namespace ov {

// Annotation texts written with the Qt font engine straight into a 32-bit
// bitmap's rows (a QImage over its memory, no copy). Qt marks the pixels it
// writes opaque in its own way (top byte 255); the surface reads that byte
// as transparency, so on leaving the canvas sets it back to 0 where text
// went.
class TQtAnnotationTextCanvas : public IAnnotationTextCanvas
{
public:
    // Bitmap must be 32 bits per pixel and not empty, and outlive the canvas.
    explicit TQtAnnotationTextCanvas(vcl::TBitmap& bitmap);
    ~TQtAnnotationTextCanvas() override;
    TQtAnnotationTextCanvas(const TQtAnnotationTextCanvas&) = delete;
    TQtAnnotationTextCanvas& operator=(const TQtAnnotationTextCanvas&) = delete;

    void SetFont(const TAnnFont& font) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    void TextOutAligned(int32_t x, int32_t y, TAnnTextAlign align, std::string_view text, bool halo) override;
    int32_t WrappedTextHeight(const TRect& rect, std::string_view text) override;
    void DrawWrappedText(const TRect& rect, TAnnBoxAlign align, std::string_view text, bool halo) override;

private:
    // The lines of Text word-wrapped to Width; CR and LF start new lines.
    QStringList WrappedLines(int32_t width, const QString& text) const;
    // Notes the pixels text may have reached.
    void Touch(const QRect& rect) { dirty_ |= rect; }

    QImage image_;
    vcl::TCanvas canvas_;
    QFont font_;
    std::optional<QFontMetrics> metrics_;
    QRect dirty_;
};

// Makes annotation texts drawn through this canvas from now on.
void InstallAnnotationTextCanvas();

} // namespace ov
