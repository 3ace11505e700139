// The online and chunked catalogues:
// - a 9,000-line ASU answer parsed into a field plate beside a reader that
//   splits each line with strtod;
// - hiding the shared stars of two overlapping 9,000-star fields beside the
//   loop over every pair;
// - a USNO-A chunk of 300,000 records, a GSC region of 2,000 (about the
//   catalogue's mean) and of 20,000 records (the most a region may hold) and
//   a Grappa3 cell of 200,000 records loaded from files beside a read of the
//   same bytes plus a memcpy; the plate is loaded again in place, as the
//   cache reuses the plate it drops.

#include "atlas/TGSCProviders.h"
#include "atlas/TGrappa3Provider.h"
#include "atlas/TUsnoAProvider.h"
#include "atlas/TWebFieldProvider.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string DownloadBenchAnswer()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string text = "#\n# VizieR\n\nRAJ2000\tDEJ2000\tpmRA\tpmDE\tR1mag\n---\t---\t---\t---\t---\n";
    char line[96];
    for (int i = 0; i < 9000; ++i) {
        std::snprintf(line, sizeof line, "%010.6f\t%+010.6f\t%6.1f\t%6.1f\t%5.2f\n", 150.0 + u(rng) * 0.4,
                      30.0 + u(rng) * 0.4, u(rng) * 100 - 50, u(rng) * 100 - 50, 10 + u(rng) * 9);
        text += line;
    }
    return text;
}

void BM_ParseAnswer(benchmark::State& state)
{
    const std::string text = DownloadBenchAnswer();
    for (auto _ : state) {
        ov::TWebPlate plate;
        plate.ParseAnswer(text, ov::kUsnoBUnits);
        benchmark::DoNotOptimize(plate.Records.data());
    }
}
BENCHMARK(BM_ParseAnswer);

void BM_ParseAnswerStrtod(benchmark::State& state)
{
    const std::string text = DownloadBenchAnswer();
    for (auto _ : state) {
        std::vector<double> values;
        values.reserve(45000);
        const char* p = text.c_str();
        while ((p = std::strchr(p, '\n')) != nullptr) {
            ++p;
            if (*p < '0' || *p > '9') continue;
            char* end = nullptr;
            for (int k = 0; k < 5; ++k) {
                values.push_back(std::strtod(p, &end));
                p = end;
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ParseAnswerStrtod);

void MergeBenchPlates(ov::TWebPlate& a, ov::TWebPlate& b)
{
    ov::TWebPlate whole;
    whole.ParseAnswer(DownloadBenchAnswer(), ov::kUsnoBUnits);
    a.Records.assign(whole.Records.begin(), whole.Records.end());
    b.Records.assign(whole.Records.begin() + 4500, whole.Records.end());
    b.Records.insert(b.Records.end(), whole.Records.begin(), whole.Records.begin() + 4500);
}

void BM_MergeDuplicates(benchmark::State& state)
{
    ov::TWebPlate a, b;
    MergeBenchPlates(a, b);
    for (auto _ : state) {
        a.MergeDuplicates(b, 9900);
        benchmark::DoNotOptimize(a.Records.data());
    }
}
BENCHMARK(BM_MergeDuplicates);

// The first match of each star of B in A, by a scan per star.
void BM_MergeDuplicatesLoop(benchmark::State& state)
{
    ov::TWebPlate a, b;
    MergeBenchPlates(a, b);
    for (auto _ : state) {
        for (const ov::TWebStar& q : b.Records)
            for (ov::TWebStar& p : a.Records)
                if (p.RA == q.RA && p.Dec == q.Dec) {
                    p.Mag = 9900;
                    break;
                }
        benchmark::DoNotOptimize(a.Records.data());
    }
}
BENCHMARK(BM_MergeDuplicatesLoop)->Unit(benchmark::kMillisecond);

std::string BenchFile(const std::string& name, size_t bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::mt19937 rng(3);
    std::string data(bytes, '\0');
    for (char& c : data)
        c = static_cast<char>(rng());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}

void ReadAndCopy(benchmark::State& state, const std::string& path, size_t bytes)
{
    std::vector<char> buffer(bytes), copy(bytes);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        const ssize_t n = pread(fd, buffer.data(), bytes, 0);
        close(fd);
        std::memcpy(copy.data(), buffer.data(), static_cast<size_t>(n));
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_UsnoAChunk(benchmark::State& state)
{
    const std::string path = BenchFile("orvetica-bench-usnoa.cat", 300000 * 12);
    ov::TUsnoAPlate plate;
    for (auto _ : state) {
        plate.Load(path, 0, 300000);
        benchmark::DoNotOptimize(plate.Records.data());
    }
    unlink(path.c_str());
}
BENCHMARK(BM_UsnoAChunk)->Unit(benchmark::kMillisecond);

void BM_UsnoAChunkReadCopy(benchmark::State& state)
{
    const std::string path = BenchFile("orvetica-bench-usnoa.cat", 300000 * 12);
    ReadAndCopy(state, path, 300000 * 12);
    unlink(path.c_str());
}
BENCHMARK(BM_UsnoAChunkReadCopy)->Unit(benchmark::kMillisecond);

// A region file of the new GSC layout: its 200-byte text header (offset of
// the records, two numbers, their count, RA origin, one number, Dec origin,
// one number), then Count records of 12 random bytes.
std::string GSCRegionBenchFile(int32_t count)
{
    const std::string path = BenchFile("orvetica-bench-gsc.gsc", static_cast<size_t>(count) * 12 + 200);
    std::string header = "200 1 2 " + std::to_string(count) + " 150.00000 5 30.00000 7";
    header.resize(200, ' ');
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).write(header.data(), 200);
    return path;
}

void BM_GSCRegion(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::string path = GSCRegionBenchFile(count);
    std::vector<uint8_t> buffer;
    ov::TNewGSCPlate plate;
    for (auto _ : state) {
        if (!plate.Load(path, 1, buffer) || plate.Count() != count) state.SkipWithError("region not read");
        benchmark::DoNotOptimize(plate.Records.data());
    }
    unlink(path.c_str());
}
BENCHMARK(BM_GSCRegion)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_GSCRegionReadCopy(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::string path = GSCRegionBenchFile(count);
    ReadAndCopy(state, path, static_cast<size_t>(count) * 12 + 200);
    unlink(path.c_str());
}
BENCHMARK(BM_GSCRegionReadCopy)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Grappa3Cell(benchmark::State& state)
{
    const std::string path = BenchFile("orvetica-bench-grappa3", 200000 * 52);
    std::vector<uint8_t> buffer;
    ov::TGrappa3Plate plate;
    for (auto _ : state) {
        plate.Load(path, buffer);
        benchmark::DoNotOptimize(plate.Records.data());
    }
    unlink(path.c_str());
}
BENCHMARK(BM_Grappa3Cell)->Unit(benchmark::kMillisecond);

void BM_Grappa3CellReadCopy(benchmark::State& state)
{
    const std::string path = BenchFile("orvetica-bench-grappa3", 200000 * 52);
    ReadAndCopy(state, path, 200000 * 52);
    unlink(path.c_str());
}
BENCHMARK(BM_Grappa3CellReadCopy)->Unit(benchmark::kMillisecond);

} // namespace
