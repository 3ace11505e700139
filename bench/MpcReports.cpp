// The spreadsheet copy of report lines beside a plain std::to_chars writer of
// the same numbers, and the magnitude table beside the template expansion
// alone.

#include "astrometry/BatchPhotometryView.h"
#include "astrometry/TBatchPhotometry.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

namespace {

// Times turning report lines into spreadsheet text and photometry rows into a magnitude table,
// each beside a leaner routine that shows how much of the cost is unavoidable. The inputs come
// from functions holding a static that a lambda fills on the first call; each benchmark fetches
// its input before the loop, so generation and parsing stay out of the timing. ReportNumbers is
// parsed from ReportLines, so both writers handle the same values.
constexpr int kReportLines = 100000;
constexpr int kTableRows = 2000;
// Matches the tags MAG1 to MAG12, ADU1 to ADU12 and SNR1 to SNR12 in the template; TableRun fills
// slots 0 to 11.
constexpr int kTableSlots = 12;
// The pieces join into one string, so the space ending each piece is what keeps its last tag apart
// from the next.
constexpr const char* kTableTemplate =
    "<JD> <AIRMASS> <ADU1> <SNR1> <MAG1> <MAGERR1> <MAG2> <MAG3> <MAG4> <MAG5> "
    "<MAG6> <MAG7> <MAG8> <MAG9> <MAG10> <MAG11> <MAG12> <ADU2> <ADU3> "
    "<ADU4> <ADU5> <ADU6> <ADU7> <ADU8> <ADU9> <ADU10> <ADU11> <ADU12> "
    "<SNR2> <SNR3> <SNR4> <SNR5> <SNR6> <SNR7> <SNR8> <SNR9> <SNR10> "
    "<SNR11> <SNR12> <8_MAG1> <8_MAG2> <8_MAG3> <8_MAG4> <8_MAG5> "
    "<8_MAG6> <8_MAG7> <8_MAG8> <8_MAG9> <8_MAG10>";

// Report lines as the batch report writes them: a date and eight fluxes.
const std::vector<std::string>& ReportLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        out.reserve(kReportLines);
        for (int i = 0; i < kReportLines; ++i) {
            // std::to_string writes six decimals, so the first two lines start with 2460000.000000
            // and 2460000.000347, a step of about 30 seconds. On the first line the fluxes begin
            // 12345.678000 and 13345.928000.
            std::string line = std::to_string(2460000.0 + i * 0.000347);
            for (int s = 0; s < 8; ++s)
                line += "  " + std::to_string(12345.678 + i * 0.37 + s * 1000.25);
            out.push_back(line);
        }
        return out;
    }();
    return lines;
}

// The same numbers, already parsed, written with to_chars: the floor.
const std::vector<std::vector<double>>& ReportNumbers()
{
    static const std::vector<std::vector<double>> numbers = [] {
        std::vector<std::vector<double>> out;
        for (const std::string& line : ReportLines()) {
            std::vector<double> row;
            const char* p = line.data();
            const char* end = p + line.size();
            while (p < end) {
                // std::from_chars does not skip blanks itself, hence this loop. The line may hold
                // only numbers and spaces: on anything else from_chars would return p unchanged
                // and the outer loop would not advance.
                while (p < end && *p == ' ')
                    ++p;
                double v = 0;
                const auto r = std::from_chars(p, end, v);
                row.push_back(v);
                p = r.ptr;
            }
            out.push_back(row);
        }
        return out;
    }();
    return numbers;
}

void SpreadsheetCopy(benchmark::State& state)
{
    const std::vector<std::string>& lines = ReportLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::SpreadsheetText(lines, ','));
    state.SetItemsProcessed(state.iterations() * kReportLines);
}
BENCHMARK(SpreadsheetCopy)->Unit(benchmark::kMillisecond);

void ToCharsWriter(benchmark::State& state)
{
    const std::vector<std::vector<double>>& numbers = ReportNumbers();
    for (auto _ : state) {
        std::string text;
        // Twelve significant digits with sign, point and exponent need at most 19 characters, so
        // the conversion always fits and its error code is not looked at.
        char buffer[32];
        for (const std::vector<double>& row : numbers) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (i > 0) text += '\t';
                const auto r =
                    std::to_chars(buffer, buffer + sizeof buffer, row[i], std::chars_format::general, 12);
                // Swaps the decimal point for a comma: 2460000.000347 is rounded to 2460000.00035
                // and ends as 2460000,00035.
                for (char* c = buffer; c < r.ptr; ++c)
                    if (*c == '.') *c = ',';
                text.append(buffer, r.ptr);
            }
            text += "\r\n";
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kReportLines);
}
BENCHMARK(ToCharsWriter)->Unit(benchmark::kMillisecond);

const ov::TBatchPhotometry& TableRun()
{
    static const ov::TBatchPhotometry batch = [] {
        ov::TBatchPhotometry b;
        // Capacity for all rows is set before the first NextRow call.
        b.SetCapacity(kTableRows);
        for (int i = 0; i < kTableRows; ++i) {
            ov::TBatchPhotometryItem& row = b.NextRow();
            row.JD = 2460000.5 + i * 0.001;
            row.Airmass = 1.2;
            for (int s = 0; s < kTableSlots; ++s)
                ov::SetBatchPhotValue(row, s, 1000.0 + 37.0 * s + i, 20.0 + s);
        }
        return b;
    }();
    return batch;
}

void MagnitudeTable(benchmark::State& state)
{
    const ov::TBatchPhotometry& batch = TableRun();
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::BatchMagnitudeTable(batch, kTableTemplate, 0.25, true));
    state.SetItemsProcessed(state.iterations() * kTableRows);
}
BENCHMARK(MagnitudeTable)->Unit(benchmark::kMillisecond);

void TemplateExpansionAlone(benchmark::State& state)
{
    const ov::TBatchPhotometry& batch = TableRun();
    for (auto _ : state) {
        std::vector<std::string> lines;
        // Reserved up front so that regrowing the vector does not blur the cost of the expansion.
        lines.reserve(kTableRows);
        // Uses the same rows, template and 0.25 as MagnitudeTable, so the difference between the
        // two timings is the table's own work.
        for (int i = 0; i < batch.Count(); ++i)
            lines.push_back(ov::ExpandBatchPhotTemplate(*batch.GetRow(i), kTableTemplate, 0, 1, 0.25));
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kTableRows);
}
BENCHMARK(TemplateExpansionAlone)->Unit(benchmark::kMillisecond);

} // namespace
