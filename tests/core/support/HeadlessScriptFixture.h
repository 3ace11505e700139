#pragma once

#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/HeadlessScript.h"
#include "script/ImageScriptSupport.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace ov::test {

// Scripts run as `--headless -script` runs them: the headless desk, the
// built-ins, boxes recorded, and the program clock a manual one that Run
// moves on to each next timer. Fixtures for device functions add their
// simulators around SetUp and TearDown.
class THeadlessScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        InitializeCommands();
        SetScriptBuiltins(nullptr);
        ScriptRunsHeadless() = true;
        desk.emplace();
        ResetObservatoryFacades();
    }
    void TearDown() override
    {
        run.reset();
        desk.reset();
        ResetObservatoryFacades();
        ScriptRunsHeadless() = false;
        FinalizeCommands();
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // Starts Source and steps the loop until the run ends, Until holds or
    // MaxMs of program time have passed; the output. The run (and the camera
    // window it made) lives on until the next Run or the end of the test.
    std::string Run(const std::string& source, const std::function<bool()>& until = nullptr,
                    uint32_t maxMs = 600000)
    {
        run.reset();
        out.str("");
        err.str("");
        run.emplace(out, err);
        run->Start(source);
        const uint64_t end = platform::TickCount64() + maxMs;
        for (int32_t wait = run->Step(); wait >= 0 && platform::TickCount64() < end; wait = run->Step()) {
            if (until && until()) break;
            if (wait > 0) clock.AdvanceMs(static_cast<uint32_t>(wait));
        }
        return out.str();
    }
    // Steps the present run on to its end.
    void RunToEnd(uint32_t maxMs = 3600000)
    {
        const uint64_t end = platform::TickCount64() + maxMs;
        for (int32_t wait = run->Step(); wait >= 0 && platform::TickCount64() < end; wait = run->Step())
            if (wait > 0) clock.AdvanceMs(static_cast<uint32_t>(wait));
    }

    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    std::optional<THeadlessDesk> desk;
    std::ostringstream out;
    std::ostringstream err;
    std::optional<THeadlessScriptRun> run;
};

} // namespace ov::test
