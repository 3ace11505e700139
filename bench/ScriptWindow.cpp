// A script run through the script window (slices between turns of the Qt
// event loop, the output pane fed once per turn) beside the same script run
// headless, and the arithmetic loop beside Lua 5.4. Rates are loop passes
// (items) per second.

#include "GuiBenchSupport.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Processor.h"
#include "script/HeadlessScript.h"
#include "script/fScript.h"
#include "vcl/TForm.h"
#include "vcl/TTextEditor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_LUA
#include <lua.hpp>
#endif

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Each count goes both into its script's text and into the items reported, so the rate stays right
// when the count is changed.
constexpr int64_t kLoopPasses = 2000000;
constexpr int64_t kPrintLines = 10000;

std::string LoopScript()
{
    return "s = 0\r\nfor i = 1 to " + std::to_string(kLoopPasses) + "\r\ns = s + i * 2 mod 7\r\nnext\r\n";
}

std::string PrintScript()
{
    return "for i = 1 to " + std::to_string(kPrintLines) + "\r\nprint \"line \"; i\r\nnext\r\n";
}

// Runs Source in the script window once per iteration, with its compiling inside the measured
// time. A script that does not start throws with the form's text as the message.
void RunInWindow(benchmark::State& state, const std::string& source, int64_t passes)
{
    EnsureGuiBenchApplication("bench_ScriptWindow");
    ov::platform::SetFastFPUMode();
    ov::InstallScriptWindow();
    ov::ShowScriptWindow(nullptr, false);
    ov::TFormScript& form = *ov::ScriptWindow();
    form.MemoSource->setText(QString::fromStdString(source));
    for (auto _ : state) {
        if (!form.CompileAndRun(true)) throw std::runtime_error(form.Text());
        // The script advances between turns of the event loop, so the wait has to pump events
        // itself; an idle wait here would never end.
        while (form.IsBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // One more turn, still timed, handles events that the last slice left queued.
        QCoreApplication::processEvents();
    }
    ov::DestroyScriptWindow();
    state.SetItemsProcessed(state.iterations() * passes);
}

void RunHeadless(benchmark::State& state, const std::string& source, int64_t passes)
{
    // The same FPU mode as in RunInWindow, so that both sides do their arithmetic alike.
    ov::platform::SetFastFPUMode();
    const std::string file = "/tmp/bench_ScriptWindow_" + std::to_string(::getpid()) + ".bas";
    // The unnamed stream closes at the end of this statement, so the script is written out before
    // the first run opens the file.
    std::ofstream(file, std::ios::binary) << source;
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        if (ov::RunHeadlessScript(file, in, out, err, stop) != 0) throw std::runtime_error(err.str());
        benchmark::DoNotOptimize(out.str().size());
    }
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * passes);
}

void BM_WindowArithmeticLoop(benchmark::State& state)
{
    RunInWindow(state, LoopScript(), kLoopPasses);
}
BENCHMARK(BM_WindowArithmeticLoop)->Unit(benchmark::kMillisecond);

void BM_HeadlessArithmeticLoop(benchmark::State& state)
{
    RunHeadless(state, LoopScript(), kLoopPasses);
}
BENCHMARK(BM_HeadlessArithmeticLoop)->Unit(benchmark::kMillisecond);

void BM_WindowPrint10000Lines(benchmark::State& state)
{
    RunInWindow(state, PrintScript(), kPrintLines);
}
BENCHMARK(BM_WindowPrint10000Lines)->Unit(benchmark::kMillisecond);

void BM_HeadlessPrint10000Lines(benchmark::State& state)
{
    RunHeadless(state, PrintScript(), kPrintLines);
}
BENCHMARK(BM_HeadlessPrint10000Lines)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_LUA
// The 0.0 and 1.0 make Lua count and add in floats; starting from 1 it would count in integers.
// The product is taken before the remainder: i = 5 gives 10 % 7 = 3.
void BM_LuaSameArithmeticLoop(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const std::string source =
        "s = 0.0\nfor i = 1.0, " + std::to_string(kLoopPasses) + " do s = s + i*2 % 7 end\n";
    for (auto _ : state) {
        // Loading is timed too, as compiling is in the window. The load pushes the chunk and the
        // call pops it without results, so the stack does not grow.
        if (luaL_loadstring(lua, source.c_str()) != LUA_OK || lua_pcall(lua, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * kLoopPasses);
}
BENCHMARK(BM_LuaSameArithmeticLoop)->Unit(benchmark::kMillisecond);
#endif

} // namespace
