#pragma once

#include "atlas/IAtlasCanvas.h"
#include "atlas/IAtlasPrintJob.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

#include <functional>
#include <memory>

class QPrinter;

namespace ov {

// The atlas canvas on a printer page: pen lines, printed symbols and texts
// through a painter on the printer, in the page's device pixels.
class TQtPrintCanvas : public IAtlasCanvas
{
public:
    explicit TQtPrintCanvas(QPainter& painter) : painter_(painter) {}

    void SetPenColor(uint32_t color) override;
    void SetPenStyle(TAtlasPenStyle style) override;
    void SetBrushColor(uint32_t color) override;
    void SetFontColor(uint32_t color) override { font_ = color; }
    uint32_t FontColor() const override { return font_; }
    void SetTransparentBackground() override { transparent_ = true; }
    void MoveTo(int32_t x, int32_t y) override { penPos_ = {x, y}; }
    void LineTo(int32_t x, int32_t y) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4) override;
    void PolyBezier(const TPoint* points, int32_t count) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    void TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo) override;

    void SetPenWidth(int32_t width);
    void SetOpaqueBackground() { transparent_ = false; }

private:
    void StrokeOnly();

    QPainter& painter_;
    QPen pen_{QColor(Qt::black)};
    QBrush brush_{QColor(Qt::white)};
    uint32_t font_ = 0;
    bool transparent_ = false;
    QPoint penPos_;
};

// One printout on a printer through a painter.
//
//   TQtAtlasPrintJob job(vcl::Printer());
//   engine.PrintChart(job);
class TQtAtlasPrintJob : public IAtlasPrintJob
{
public:
    explicit TQtAtlasPrintJob(QPrinter& printer) : printer_(printer) {}
    ~TQtAtlasPrintJob() override;

    int32_t PageWidth() const override;
    int32_t PageHeight() const override;
    // Raises "Printer: the printout cannot be started" when the printer refuses.
    void BeginDoc() override;
    void EndDoc() override;
    void Abort() override;
    IAtlasCanvas& Canvas() override { return canvas_; }
    void SetFont(const std::string& name, int32_t points) override;
    void SetPenWidth(int32_t width) override { canvas_.SetPenWidth(width); }
    void SetOpaqueBackground() override { canvas_.SetOpaqueBackground(); }
    void SetClipRect(const TRect& rect) override;
    void ClearClip() override;

private:
    QPrinter& printer_;
    QPainter painter_;
    TQtPrintCanvas canvas_{painter_};
};

// Where the atlas prints: the installed maker's job (tests record the page)
// or a job on the program's printer.
using TAtlasPrintJobMaker = std::function<std::unique_ptr<IAtlasPrintJob>()>;
void SetAtlasPrintJobMaker(TAtlasPrintJobMaker maker);
std::unique_ptr<IAtlasPrintJob> MakeAtlasPrintJob();

} // namespace ov
