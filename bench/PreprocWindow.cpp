// Adding many frames to the preprocessing window's images list: every name
// is tested against the list's entries before it is appended, which must
// stay close to the cost of a hash set rather than grow with the list.
// Peer: inserting the same names into std::unordered_set in the same run.

#include "preprocessing/PreprocListEditor.h"
#include "preprocessing/TPreprocSession.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int32_t kNames = 20000;

const std::vector<std::string>& FrameNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        list.reserve(kNames);
        for (int32_t i = 0; i < kNames; ++i)
            list.push_back("/data/observations/2026-12-15/M42_Light_300s_" + std::to_string(100000 + i) +
                           ".fit");
        return list;
    }();
    return names;
}

void BM_AddNamesToImagesList(benchmark::State& state)
{
    const std::vector<std::string>& names = FrameNames();
    ov::TPreprocSession session;
    ov::TPreprocListEditor lists(session);
    for (auto _ : state) {
        session.Lists[ov::kListImages].clear();
        lists.AddNames(ov::kListImages, names);
        benchmark::DoNotOptimize(session.Lists[ov::kListImages].data());
    }
    if (session.ListCount(ov::kListImages) != kNames) state.SkipWithError("not every name was added");
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_AddNamesToImagesList)->Unit(benchmark::kMillisecond);

void BM_PeerUnorderedSetInsert(benchmark::State& state)
{
    const std::vector<std::string>& names = FrameNames();
    std::unordered_set<std::string> set;
    for (auto _ : state) {
        set.clear();
        for (const std::string& name : names)
            set.insert(name);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_PeerUnorderedSetInsert)->Unit(benchmark::kMillisecond);

} // namespace
