// The key-value store of scripts beside a Lua 5.4 table: a script writes
// 100,000 distinct keys ("data.write") and reads them all back
// ("data.read"); Lua sets and reads the same keys in a table. Rates are
// store operations (writes plus reads) per second.

#include "platform/Processor.h"
#include "script/TBasicScript.h"
#include "script/TFDatabase.h"

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_LUA
#include <lua.hpp>
#endif

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr int64_t kKeys = 100000;

void BM_ScriptDataWriteRead(benchmark::State& state)
{
    ov::platform::SetFastFPUMode();
    const std::string n = std::to_string(kKeys);
    const std::string source = "for i = 1 to " + n +
                               "\ndata.write(\"k\" + str$(i), i)\nnext\ns = 0\nfor i = 1 to " + n +
                               "\ns = s + data.read(\"k\" + str$(i))\nnext\n";
    ov::TBasicScript script;
    for (auto _ : state) {
        ov::EnsureDataStore().Clear();
        if (!script.Compile(source, nullptr)) throw std::runtime_error(script.GetErrorText());
        while (script.IsRunning())
            if (!script.RunSlice()) throw std::runtime_error(script.GetErrorText());
    }
    if (ov::EnsureDataStore().Lines().size() != static_cast<size_t>(kKeys))
        throw std::runtime_error("the store lost keys");
    ov::EnsureDataStore().Clear();
    state.SetItemsProcessed(state.iterations() * 2 * kKeys);
}
BENCHMARK(BM_ScriptDataWriteRead)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_LUA

void BM_LuaTableWriteRead(benchmark::State& state)
{
    const std::string n = std::to_string(kKeys);
    const std::string source = "local t = {}\nfor i = 1, " + n +
                               " do t[\"k\" .. i] = i end\nlocal s = 0\nfor i = 1, " + n +
                               " do s = s + t[\"k\" .. i] end\n";
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    for (auto _ : state) {
        if (luaL_loadstring(lua, source.c_str()) != LUA_OK || lua_pcall(lua, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * 2 * kKeys);
}
BENCHMARK(BM_LuaTableWriteRead)->Unit(benchmark::kMillisecond);

#endif

} // namespace
