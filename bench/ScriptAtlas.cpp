// The atlas readers of scripts beside Lua 5.4: a loop of 10^6
// "atlas.stars.ra" calls over a chart of 10,000 stars, and the same loop in
// Lua calling a registered C function that reads the same list, the sum and
// the function held in locals as a Lua programmer writes it. The readers
// keep the run slice going, so the loop never waits for a message pass.
// Rates are calls per second; "slices" counts the run slices the script took.

#include "astrometry/TSkyProvider.h"
#include "documents/forms/IFormChart.h"
#include "platform/Processor.h"
#include "script/BuiltinRegistry.h"
#include "script/TBasicScript.h"

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_LUA
#include <lua.hpp>
#endif

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kChartStars = 10000;
constexpr int64_t kReaderCalls = 1000000;

// The drawn stars of a chart, and nothing else of the window.
class TStarListChart : public ov::IFormChart
{
public:
    std::vector<ov::TSkyItem> Stars;

    TStarListChart()
    {
        for (int32_t i = 0; i < kChartStars; ++i) {
            ov::TSkyItem item;
            item.RA = 360.0 * i / kChartStars;
            item.Dec = -60.0 + 120.0 * i / kChartStars;
            item.Mag = 8.0f + static_cast<float>(i % 70) * 0.1f;
            item.Kind = ov::kSkyKindStar;
            item.Name = "UCAC4 " + std::to_string(i);
            Stars.push_back(item);
        }
    }
    void PostOverlayImage(ov::TAstroDocument*) override {}
    void DocumentClosing(ov::TAstroDocument*) override {}
    void HideMark() override {}
    void ShowMarkAt(double, double) override {}
    void IdentifyCentreObject() override {}
    int32_t GetStarCount() const override { return static_cast<int32_t>(Stars.size()); }
    bool GetStarItem(int32_t index, ov::TSkyItem& item) const override
    {
        if (index < 0 || index >= static_cast<int32_t>(Stars.size())) return false;
        item = Stars[static_cast<size_t>(index)];
        return true;
    }
};

TStarListChart& BenchChart()
{
    static TStarListChart chart;
    return chart;
}

void BM_ScriptAtlasStarsRA(benchmark::State& state)
{
    ov::platform::SetFastFPUMode();
    ov::SetScriptBuiltins(nullptr);
    ov::SetFormChart(&BenchChart());
    const std::string source = "s = 0\nfor i = 1 to " + std::to_string(kReaderCalls) +
                               "\ns = s + atlas.stars.ra(i mod 10000 + 1)\nnext\n";
    ov::TBasicScript script;
    int64_t slices = 0;
    for (auto _ : state) {
        if (!script.Compile(source, nullptr)) throw std::runtime_error(script.GetErrorText());
        while (script.IsRunning()) {
            ++slices;
            if (!script.RunSlice()) throw std::runtime_error(script.GetErrorText());
        }
    }
    ov::SetFormChart(nullptr);
    state.SetItemsProcessed(state.iterations() * kReaderCalls);
    state.counters["slices"] = static_cast<double>(slices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScriptAtlasStarsRA)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_LUA
// starsra(n): the RA in hours of star n, as the script function gives it.
int LuaStarsRA(lua_State* lua)
{
    const int32_t index = static_cast<int32_t>(luaL_checkinteger(lua, 1)) - 1;
    ov::TSkyItem item;
    if (!BenchChart().GetStarItem(index, item)) return luaL_error(lua, "star index of out range");
    lua_pushnumber(lua, item.RA / 15.0);
    return 1;
}

void BM_LuaStarsRA(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "starsra", LuaStarsRA);
    const std::string source = "local s = 0.0\nlocal starsra = starsra\nfor i = 1, " +
                               std::to_string(kReaderCalls) + " do s = s + starsra(i % 10000 + 1) end\n";
    for (auto _ : state) {
        if (luaL_loadstring(lua, source.c_str()) != LUA_OK || lua_pcall(lua, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * kReaderCalls);
}
BENCHMARK(BM_LuaStarsRA)->Unit(benchmark::kMillisecond);
#endif

} // namespace
