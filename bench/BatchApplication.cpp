/*
 * Two benchmarks share one set of input files, written on first use, and one output folder that is
 * emptied before each iteration with the clock stopped. The batch benchmark first sets up global
 * state (options, interface services, commands, macro slots, a dialog factory), lets a scripted
 * dialog supply the choices, and undoes the setup after its loop. The bare one calls the image
 * functions directly and needs none of that. Both count files as items, so their rates compare
 * directly.
 */
#include "app/commands/TOVMaster.h"
#include "app/filters/TAutoProcessor.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/MacroSlots.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Twenty 2000 x 2000 16-bit FITS files through a one-step macro (add 10)
// written to a temporary folder, beside a bare loop of open, the same
// operation and SaveToFits on the same files. What remains between the two
// is the batch's own cost: documents and their windows, the undo level, the
// history entry, progress and names.

namespace {

constexpr int32_t kBatchFiles = 20;
constexpr int32_t kBatchSide = 2000;

struct TBatchFiles
{
    TBenchTempFolder Folder{"orvetica-batch-"};
    std::vector<std::string> Inputs;
    std::string Output;
};

// The files are made once per process, by the initialiser of the second static, which needs the
// first one already built. All twenty hold the same image.
TBatchFiles& BatchFiles()
{
    static TBatchFiles files;
    static const bool written = [](TBatchFiles& f) {
        ov::TAImage image;
        image.Resize(kBatchSide, kBatchSide, false);
        FillRandom(*image.Main, 7);
        for (int32_t i = 0; i < kBatchFiles; ++i) {
            f.Inputs.push_back(f.Folder.Path() + "/in" + std::to_string(i) + ".fit");
            // TBenchTempFolder handles SIGABRT, so the folder is removed even when a save fails
            // here.
            if (!image.SaveToFits(f.Inputs.back(), false)) std::abort();
        }
        // Only the name is set; FreshOutput makes the folder.
        f.Output = f.Folder.Path() + "/out";
        return true;
    }(files);
    (void)written;
    return files;
}

void FreshOutput(const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
}

class TBenchAppMacroDialog : public ov::IAppMacroDialog
{
public:
    void SetInputFolder(const std::string&) override {}
    void SetFileFilter(const std::string&) override {}
    void SetScriptMode(bool) override {}
    ov::vcl::TModalResult ShowModal() override { return ov::vcl::mrOk; }
    ov::TBatchChoices Choices() const override
    {
        ov::TBatchChoices choices;
        choices.Entries = BatchFiles().Inputs;
        choices.ToDisk = true;
        // Goes with MacroSlots(1), the slot the benchmark fills.
        choices.Selection = 1;
        choices.OutputFolder = BatchFiles().Output;
        return choices;
    }
};

void BM_BatchOneStepMacro(benchmark::State& state)
{
    const TBatchFiles& files = BatchFiles();
    ov::ResetGlobalOptions();
    ov::vcl::TRecordingUiServices ui;
    ov::vcl::SetUiServices(&ui);
    ov::InitializeCommands();
    ov::CreateMacroSlots();
    auto step = std::make_unique<ov::TIPFilter>(0);
    step->Clear();
    // Operation 0 with the value 10, the same pair the bare loop passes to
    // ApplyPixelOperationValue; change both together or the two no longer compare.
    step->SetParam(1, 10.0);
    ov::MacroSlots(1)->Add(std::move(step));
    ov::vcl::TFormFactory<ov::IAppMacroDialog>::Install(
        [] { return std::make_unique<TBenchAppMacroDialog>(); });
    for (auto _ : state) {
        state.PauseTiming();
        FreshOutput(files.Output);
        auto frame = std::make_unique<ov::test::TFakeMDIFrame>();
        auto windows = std::make_unique<ov::test::TFakeWindowFactory>();
        // The callback refers to the local frame pointer, so the factory is destroyed before the
        // frame below.
        windows->Made = [&frame](ov::test::TFakeMainChild* window) { frame->Add(window); };
        state.ResumeTiming();
        ov::TAutoProcessor processor;
        processor.RunMacro();
        state.PauseTiming();
        windows.reset();
        frame.reset();
        state.ResumeTiming();
    }
    ov::vcl::TFormFactory<ov::IAppMacroDialog>::Release();
    ov::vcl::TFormFactory<ov::IAppMacroDialog>::Install(nullptr);
    ov::FreeMacroSlots();
    ov::FinalizeCommands();
    // The services are a local object, so the global pointer to them is cleared before the
    // function returns.
    ov::vcl::SetUiServices(nullptr);
    // 19 is kBatchFiles - 1; with 10 files the last output would be in9.fit and this check would
    // report an error. The folder is emptied each time, so only the last iteration's output is
    // looked at.
    if (!std::filesystem::exists(files.Output + "/in19.fit")) state.SkipWithError("not written");
    state.SetItemsProcessed(state.iterations() * kBatchFiles);
}
BENCHMARK(BM_BatchOneStepMacro)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BareOpenAddSave(benchmark::State& state)
{
    const TBatchFiles& files = BatchFiles();
    for (auto _ : state) {
        state.PauseTiming();
        FreshOutput(files.Output);
        state.ResumeTiming();
        for (const std::string& input : files.Inputs) {
            std::unique_ptr<ov::TAImage> image = ov::OpenImage(input, 0, false);
            if (!image) {
                state.SkipWithError("not read");
                return;
            }
            ov::ApplyPixelOperationValue(0, *image, 10.0);
            const std::string name = std::filesystem::path(input).filename().string();
            if (!image->SaveToFits(files.Output + "/" + name, false)) {
                state.SkipWithError("not written");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatchFiles);
}
BENCHMARK(BM_BareOpenAddSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
