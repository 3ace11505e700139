/*
 * Times drawing and text parsing of annotations over fixed, seeded data. The figures, the bitmap
 * and the text lines are static objects built on first use. Both drawing benchmarks paint the same
 * figure list onto the same bitmap, and both line benchmarks read the same strings, so each peer
 * gets identical input. The cairo version converts every figure's geometry and colour itself,
 * inside its timed loop.
 */
#include "BenchSupport.h"

#include "documents/annotations/uAnnotate.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#if defined(ORVETICA_BENCH_CAIRO)
#include <cairo.h>
#endif

// Annotations, each in one thread:
// - DrawAnnotationList of 5000 saturation marks (circles of radius 21, width
//   3 or 4) and 500 arrows (width 2) on a 6000 x 4000 bitmap, beside cairo
//   stroking the same circles and drawing the same arrows (a stroked line
//   with a filled head) anti-aliased on the same pixels;
// - LoadFromStrings of 100,000 text-form lines beside a memcpy of their
//   bytes.
// Rates count figures, or lines.

namespace {

constexpr int32_t kAnnWidth = 6000;
constexpr int32_t kAnnHeight = 4000;
constexpr int32_t kMarks = 5000;
constexpr int32_t kArrows = 500;
constexpr int32_t kMarkRadius = 21;
constexpr int32_t kLines = 100000;

// The figures, the same in every run: the marks as the camera window sets
// them, the arrows as a user draws them.
const ov::TAnnotationList& Marks()
{
    static const ov::TAnnotationList list = [] {
        ov::TAnnotationList l;
        std::mt19937 gen(23);
        std::uniform_int_distribution<int32_t> x(0, kAnnWidth - 1), y(0, kAnnHeight - 1), length(-400, 400);
        for (int32_t k = 0; k < kMarks; ++k) {
            // Every third mark is a saturated one with the wider ring: 1667 of the 5000 have width
            // 4, the other 3333 have width 3.
            const bool saturated = (k % 3) == 0;
            l.AddCircleMark(x(gen), y(gen), kMarkRadius,
                            saturated ? ov::kSaturatedMarkColor : ov::kNearSaturatedMarkColor,
                            saturated ? 4 : 3);
        }
        for (int32_t k = 0; k < kArrows; ++k) {
            auto a = std::make_unique<ov::TAnnotation>();
            a->Kind = ov::akArrow;
            const int32_t x0 = x(gen), y0 = y(gen);
            // Values in braces are evaluated from left to right, so the random draws keep their
            // order and the arrows stay the same. An end can lie up to 400 pixels outside the
            // bitmap, so clipping is part of the work.
            a->Rect = {x0, y0, x0 + length(gen), y0 + length(gen)};
            a->FigureColor = 0x80FFC0;
            a->TextPos = ov::atpNone;
            l.Add(std::move(a));
        }
        return l;
    }();
    return list;
}

// Shared by both drawing benchmarks and not cleared between passes; each pass paints over the
// previous one.
ov::vcl::TBitmap& Bitmap()
{
    static ov::vcl::TBitmap bitmap(kAnnWidth, kAnnHeight, ov::vcl::TPixelFormat::pf32bit);
    return bitmap;
}

void BM_DrawAnnotationList(benchmark::State& state)
{
    const ov::TAnnParams params;
    for (auto _ : state) {
        ov::DrawAnnotationList(Marks(), Bitmap(), params);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kMarks + kArrows));
}
BENCHMARK(BM_DrawAnnotationList)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_CAIRO)
void BM_CairoAnnotations(benchmark::State& state)
{
    ov::vcl::TBitmap& bitmap = Bitmap();
    // Cairo draws straight into the bitmap's pixels, using its row length as the stride. The
    // bitmap keeps ownership and, being static, outlives the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        bitmap.ScanLine(0), CAIRO_FORMAT_RGB24, kAnnWidth, kAnnHeight, bitmap.BytesPerRow());
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        for (const auto& item : Marks().Items) {
            const ov::TAnnRect& r = item->Rect;
            const uint32_t c = item->FigureColor;
            // Takes red from bits 16 to 23 and scales each channel to 0..1: 0x80FFC0 becomes about
            // (0.50, 1.00, 0.75).
            cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                 (c & 0xFF) / 255.0);
            // Annotation rows count upwards from the bottom and cairo's downwards from the top, so
            // y = 0 becomes 3999.
            const double y1 = kAnnHeight - 1 - r.y1, y2 = kAnnHeight - 1 - r.y2;
            if (item->Kind == ov::akCircle) {
                // The circle in the centred square, the ring inside it.
                const double side = std::min(r.Width(), r.Height());
                cairo_set_line_width(cr, item->FigureWidth);
                // Cairo centres a stroke on its path, so half the line width is taken off the
                // radius. With a side of 43 and width 3 the radius is 20 and the ring spans 18.5
                // to 21.5.
                cairo_arc(cr, r.CenterXF(), kAnnHeight - 1 - r.CenterYF(), (side - item->FigureWidth) / 2, 0,
                          2 * std::numbers::pi);
                cairo_stroke(cr);
                continue;
            }
            const double dx = r.x2 - r.x1, dy = y2 - y1;
            // The tiny addend avoids a division by zero when both ends coincide; the direction is
            // then (0, 0).
            const double len = std::hypot(dx, dy) + 1e-12, ux = dx / len, uy = dy / len;
            // Length of the head, and also its width at the base: 16 pixels for line width 2.
            const double head = 5.0 * item->FigureWidth + 6;
            cairo_set_line_width(cr, item->FigureWidth);
            cairo_move_to(cr, r.x1, y1);
            // The shaft ends at the base of the head, so its blunt end does not show beyond the
            // tip.
            cairo_line_to(cr, r.x2 - ux * head, y2 - uy * head);
            cairo_stroke(cr);
            cairo_move_to(cr, r.x2, y2);
            // The base corners lie half a head length to either side of the shaft. For an arrow
            // pointing right with head 16 they are (x2 - 16, y2 + 8) and (x2 - 16, y2 - 8).
            cairo_line_to(cr, r.x2 - ux * head - uy * head / 2, y2 - uy * head + ux * head / 2);
            cairo_line_to(cr, r.x2 - ux * head + uy * head / 2, y2 - uy * head - ux * head / 2);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // Completes pending drawing within the timed pass, so that the pixels are in the bitmap.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * (kMarks + kArrows));
}
BENCHMARK(BM_CairoAnnotations)->Unit(benchmark::kMillisecond);
#endif

// Lines as FITS cards and ".ann" files hold them: most without text, some
// with a text that needs escapes.
const std::vector<std::string>& TextLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l;
        std::mt19937 gen(5);
        std::uniform_int_distribution<int32_t> at(0, 5999);
        for (int32_t k = 0; k < kLines; ++k) {
            ov::TAnnotation a;
            a.Kind = k % 4 == 0 ? ov::akArrow : ov::akCircle;
            a.Rect.InitCentered(at(gen), at(gen), 49, 43);
            // A quarter of the lines, 25,000, carry text. Spaces, a percent sign and a two-byte
            // UTF-8 character exercise the escaping.
            if (k % 4 == 0) a.Text = "NGC " + std::to_string(k) + " 50% \xCE\xA9";
            // The program's own writer makes the lines, so the loader reads the format it is meant
            // for.
            l.push_back(ov::AnnotationToText(a));
        }
        return l;
    }();
    return lines;
}

void BM_LoadFromStrings(benchmark::State& state)
{
    // Fetched before the loop, so building the 100,000 lines is not timed.
    const std::vector<std::string>& lines = TextLines();
    ov::TAnnotationList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.LoadFromStrings(lines));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadFromStrings)->Unit(benchmark::kMillisecond);

// Packs the separate strings end to end into one buffer, sized beforehand from their total length.
// It reads the same bytes as the parser but does no parsing, which gives a lower bound for the
// time.
void BM_MemcpyLines(benchmark::State& state)
{
    const std::vector<std::string>& lines = TextLines();
    size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    std::vector<char> target(bytes);
    for (auto _ : state) {
        char* out = target.data();
        for (const std::string& line : lines) {
            std::memcpy(out, line.data(), line.size());
            out += line.size();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyLines)->Unit(benchmark::kMillisecond);

} // namespace
