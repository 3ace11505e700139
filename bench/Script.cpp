// The script engine beside Lua 5.4 on the same loops: arithmetic on a global
// in a counted loop, appending to a text, and compiling a long script.
// Rates are loop passes (items) per second; the engine's rates also give
// instructions per second, counted by slices (500 instructions each).

#include "platform/Processor.h"
#include "script/TBasicCompiler.h"
#include "script/TBasicScript.h"

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_LUA
#include <lua.hpp>
#endif

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr int64_t kArithmeticPasses = 10000000;
constexpr int64_t kAppendPasses = 100000;
// The generator writes blocks of four lines, so keep this a multiple of four.
constexpr int kGeneratedLines = 10000;

// Runs a compiled script to its end; the slices it took.
int64_t RunToEnd(ov::TBasicScript& script)
{
    int64_t slices = 0;
    while (script.IsRunning()) {
        // Counted before the slice runs, so a short last slice counts in full: at 500 instructions
        // each, a script of 1,200 gives 3 slices and adds 1,500 to the counter.
        ++slices;
        if (!script.RunSlice()) throw std::runtime_error(script.GetErrorText());
    }
    return slices;
}

// Compiles and runs the source in every timed pass, on one script object. The passes argument only
// scales the item rate, so it must equal the loop count written into the source.
void RunScript(benchmark::State& state, const std::string& source, int64_t passes)
{
    ov::platform::SetFastFPUMode();
    ov::TBasicScript script;
    int64_t slices = 0;
    for (auto _ : state) {
        if (!script.Compile(source, nullptr)) throw std::runtime_error(script.GetErrorText());
        slices += RunToEnd(script);
    }
    state.SetItemsProcessed(state.iterations() * passes);
    // With kIsRate the library divides the total by the elapsed time, which turns the count into
    // instructions per second.
    state.counters["instructions"] =
        benchmark::Counter(static_cast<double>(slices) * 500, benchmark::Counter::kIsRate);
}

void BM_ScriptArithmeticLoop(benchmark::State& state)
{
    RunScript(state,
              "s = 0\nfor i = 1 to " + std::to_string(kArithmeticPasses) + "\ns = s + i * 2 mod 7\nnext\n",
              kArithmeticPasses);
}
BENCHMARK(BM_ScriptArithmeticLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptStringAppend(benchmark::State& state)
{
    // The text is emptied at the start of each run, so it grows to 100,000 characters every time
    // and not further across passes.
    RunScript(state, "s = \"\"\nfor i = 1 to " + std::to_string(kAppendPasses) + "\ns = s + \"x\"\nnext\n",
              kAppendPasses);
}
BENCHMARK(BM_ScriptStringAppend)->Unit(benchmark::kMillisecond);

// A long script of assignments, conditions, loops and texts, in the
// language's form or in Lua's.
std::string GeneratedScript(bool lua)
{
    std::string text = lua ? "s = 0\n" : "s = 0\n";
    // 10000 / 4 = 2500 blocks, each an assignment, a condition, a loop and a text. With the
    // opening line that is 10,001 lines, counted as 10,000. Every block names a new variable, v0
    // to v2499; in Lua these are globals, which keeps clear of its limit of 200 locals per
    // function.
    for (int k = 0; k < kGeneratedLines / 4; ++k) {
        const std::string v = "v" + std::to_string(k);
        const std::string n = std::to_string(k);
        text += v + " = " + n + " * 2 + 1\n";
        text += lua ? "if " + v + " > 10 then s = s + " + v + " end\n"
                    : "if " + v + " > 10 then s = s + " + v + "\n";
        text += lua ? "for i = 1, 10 do s = s + i end\n" : "for i = 1 to 10: s = s + i: next\n";
        text += lua ? "t = \"text " + n + "\" .. \"x\"\n" : "t$ = \"text " + n + "\" + \"x\"\n";
    }
    return text;
}

void BM_ScriptCompile10000Lines(benchmark::State& state)
{
    const std::string source = GeneratedScript(false);
    ov::TVMProgram program;
    ov::TVariableHeap heap;
    for (auto _ : state) {
        // A new compiler is made for each pass, while the program and heap are handed in again.
        // Nothing is executed, so the items here are source lines.
        ov::TBasicCompiler compiler;
        compiler.Compile(program, heap, source);
        benchmark::DoNotOptimize(program.Count);
    }
    state.SetItemsProcessed(state.iterations() * kGeneratedLines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ScriptCompile10000Lines)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_LUA

void RunLua(benchmark::State& state, const std::string& source, int64_t passes)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    for (auto _ : state) {
        // Loading inside the loop matches RunScript, which also compiles in every pass. The call
        // takes the chunk off the stack and asks for no results, so the stack is level again for
        // the next pass.
        if (luaL_loadstring(lua, source.c_str()) != LUA_OK || lua_pcall(lua, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * passes);
}

void BM_LuaArithmeticLoop(benchmark::State& state)
{
    // The start value 1.0 makes this a floating-point loop in Lua 5.4. The operators * and % rank
    // equally and group from the left, so i = 5 adds 10 % 7 = 3.
    RunLua(state, "s = 0.0\nfor i = 1.0, " + std::to_string(kArithmeticPasses) + " do s = s + i*2 % 7 end\n",
           kArithmeticPasses);
}
BENCHMARK(BM_LuaArithmeticLoop)->Unit(benchmark::kMillisecond);

void BM_LuaStringAppend(benchmark::State& state)
{
    RunLua(state, "s = \"\"\nfor i = 1, " + std::to_string(kAppendPasses) + " do s = s .. \"x\" end\n",
           kAppendPasses);
}
BENCHMARK(BM_LuaStringAppend)->Unit(benchmark::kMillisecond);

void BM_LuaCompile10000Lines(benchmark::State& state)
{
    const std::string source = GeneratedScript(true);
    lua_State* lua = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(lua, source.data(), source.size(), "compile") != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
        // Loading leaves the compiled chunk on the stack. Without the pop, each pass would add a
        // slot and keep its chunk from being collected.
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * kGeneratedLines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_LuaCompile10000Lines)->Unit(benchmark::kMillisecond);

#endif

} // namespace
