// The image functions of scripts at their cost: a million pixel calls beside
// Lua 5.4 calling a registered C function on the same plane, and a batch of
// frames opened, blurred and saved without windows beside the same command
// calls made directly. Pixel rates are calls per second.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/headless/HeadlessDesk.h"
#include "base/image/TAImage.h"
#include "dialogs/TIPFilter.h"
#include "documents/uAstroDoc.h"
#include "platform/Processor.h"
#include "script/BuiltinRegistry.h"
#include "script/ImageScriptSupport.h"
#include "script/TBasicScript.h"
#include "ui/MessagePump.h"

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_LUA
#include <lua.hpp>
#endif

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kPlaneSide = 1000;
// Must match the pixel loop: 1000 rows * 500 columns * 2 calls = 1,000,000. The loop's bounds are
// written out in its text, so a change there has to be carried over here, and the plane side must
// still cover them.
constexpr int64_t kPixelCalls = 1000000;
constexpr int32_t kFrameSide = 2000;
constexpr int32_t kFrames = 20;

// The command singletons and a window-less desk for one benchmark.
class TImageBench
{
public:
    // The commands are set up before the desk is built, and the destructor takes things down in
    // the opposite order.
    TImageBench()
    {
        ov::platform::SetFastFPUMode();
        ov::InitializeCommands();
        ov::SetScriptBuiltins(nullptr);
        ov::ScriptRunsHeadless() = true;
        desk_.emplace();
    }
    ~TImageBench()
    {
        // Reset by hand because members are destroyed only after this body, which would leave the
        // desk alive past FinalizeCommands.
        desk_.reset();
        ov::ScriptRunsHeadless() = false;
        ov::FinalizeCommands();
    }
    TImageBench(const TImageBench&) = delete;
    TImageBench& operator=(const TImageBench&) = delete;

    // Runs Source to its end between message pumps; the slices it took.
    int64_t Run(const std::string& source)
    {
        // The script object is reused, so one benchmark can run several sources in turn. A compile
        // or run error ends the benchmark with the script's own message.
        if (!script_.Compile(source, nullptr)) throw std::runtime_error(script_.GetErrorText());
        int64_t slices = 0;
        while (script_.IsRunning()) {
            ++slices;
            if (!script_.RunSlice()) throw std::runtime_error(script_.GetErrorText());
            // Pumped after every slice, the last one included, so message handling is part of the
            // measured time.
            ov::PumpMessages();
        }
        return slices;
    }

private:
    // Optional so that it can be built inside the constructor body, after InitializeCommands; a
    // plain member would be built before it.
    std::optional<ov::THeadlessDesk> desk_;
    ov::TBasicScript script_;
};

// Half the calls read a pixel, half write it back plus one.
const std::string kPixelLoop = "for y = 0 to 999\nfor x = 0 to 499\nv = image.getpixel(x, y)\n"
                               "image.setpixel(x, y, v + 1)\nnext\nnext";

void BM_ScriptPixelCalls(benchmark::State& state)
{
    TImageBench bench;
    // Creates the image once, outside the timing. Later runs of the pixel loop work on it, so its
    // values rise by one with each pass.
    bench.Run("x = image.create(" + std::to_string(kPlaneSide) + ", " + std::to_string(kPlaneSide) + ", 0)");
    for (auto _ : state)
        bench.Run(kPixelLoop);
    state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations() * kPixelCalls),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptPixelCalls)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_LUA

// Starts as zeros and lives until the program ends, so written values carry over between passes.
std::vector<float>& LuaPlane()
{
    static std::vector<float> plane(static_cast<size_t>(kPlaneSide) * kPlaneSide);
    return plane;
}

int LuaGetPixel(lua_State* lua)
{
    const lua_Integer x = luaL_checkinteger(lua, 1);
    const lua_Integer y = luaL_checkinteger(lua, 2);
    // A point outside the plane reads as 0 and raises no error. Inside, rows follow one another: x
    // = 3, y = 2 is index 2 * 1000 + 3 = 2003.
    const bool inside = x >= 0 && y >= 0 && x < kPlaneSide && y < kPlaneSide;
    lua_pushnumber(lua, inside ? LuaPlane()[static_cast<size_t>(y * kPlaneSide + x)] : 0.0);
    return 1;
}

int LuaSetPixel(lua_State* lua)
{
    const lua_Integer x = luaL_checkinteger(lua, 1);
    const lua_Integer y = luaL_checkinteger(lua, 2);
    const double v = luaL_checknumber(lua, 3);
    // A write outside the plane is skipped, yet the function still returns true. Values are
    // narrowed from double to float.
    if (x >= 0 && y >= 0 && x < kPlaneSide && y < kPlaneSide)
        LuaPlane()[static_cast<size_t>(y * kPlaneSide + x)] = static_cast<float>(v);
    lua_pushboolean(lua, 1);
    return 1;
}

void BM_LuaPixelCalls(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "getpixel", LuaGetPixel);
    lua_register(lua, "setpixel", LuaSetPixel);
    const char* source =
        "for y = 0, 999 do for x = 0, 499 do local v = getpixel(x, y) setpixel(x, y, v + 1) end end";
    for (auto _ : state)
        if (luaL_loadstring(lua, source) != LUA_OK || lua_pcall(lua, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua, -1));
    lua_close(lua);
    state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations() * kPixelCalls),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaPixelCalls)->Unit(benchmark::kMillisecond);

#endif

// One 2000 x 2000 frame on disk, opened again for every item of the batch
// (twenty copies would only cost disk space); the result overwrites one
// output file.
struct TBatchFiles
{
    std::string Folder;
    std::string Input;
    std::string Output;

    TBatchFiles()
    {
        // mkdtemp replaces the six X characters in place, so the path must be a writable string
        // that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Folder = pattern;
        Input = Folder + "/frame.fit";
        Output = Folder + "/blurred.fit";
        ov::TAImage image;
        image.Resize(kFrameSide, kFrameSide, false);
        // A repeatable pattern between 1000 and 4999: x = 1999, y = 1999 gives 1000 + 39980 % 4000
        // = 4980.
        for (int32_t y = 0; y < kFrameSide; ++y)
            for (int32_t x = 0; x < kFrameSide; ++x)
                image.Main->SetPixel(x, y, static_cast<float>(1000 + (x * 7 + y * 13) % 4000));
        if (!image.SaveToFits(Input, false)) throw std::runtime_error("cannot write " + Input);
    }
    ~TBatchFiles()
    {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }
};

void BM_ScriptBatchOpenBlurSave(benchmark::State& state)
{
    // Declared before the bench and so destroyed after it: the folder is removed only once the
    // desk is gone.
    const TBatchFiles files;
    TImageBench bench;
    // Each item closes its image before the next one opens, so frames do not pile up over the
    // batch.
    const std::string source = "for i = 1 to " + std::to_string(kFrames) + "\nx = image.open(\"" +
                               files.Input + "\")\nx = image.gauss(2, 0)\nx = image.save(\"" + files.Output +
                               "\", 0)\nx = image.close()\nnext";
    for (auto _ : state)
        bench.Run(source);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
// A fixed count of 3 passes, 60 frames in all, replaces the library's own choice by elapsed time.
BENCHMARK(BM_ScriptBatchOpenBlurSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectBatchOpenBlurSave(benchmark::State& state)
{
    const TBatchFiles files;
    TImageBench bench;
    for (auto _ : state)
        for (int32_t i = 0; i < kFrames; ++i) {
            ov::TAstroDocument* document = ov::OVMasterImage->OpenFile(files.Input, 0, false);
            if (document == nullptr) throw std::runtime_error("cannot open " + files.Input);
            ov::TIPFilter gauss(18);
            gauss.Clear();
            // The same two values that the script passes to image.gauss, so both batches ask for
            // the same blur.
            gauss.SetParam(1, 2.0);
            gauss.SetParam(2, 0.0);
            gauss.Apply(*document, true);
            if (ov::OVMasterImage->SaveFits(files.Output, false, document) == ov::TOVMasterImage::kSaveFailed)
                throw std::runtime_error("cannot save " + files.Output);
            // The modified mark is cleared before Close, and the document pointer is not used
            // after it.
            document->ClearModified();
            document->Close();
            // Pumps once per frame, where the script version pumps after every slice.
            ov::PumpMessages();
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_DirectBatchOpenBlurSave)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
