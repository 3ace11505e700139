#pragma once

#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/devices/ScriptedAscomChooser.h"
#include "devices/AscomChooser.h"
#include "devices/TSwitch.h"
#include "platform/Clock.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ov::test {

using TObservatoryChooser = test::TScriptedChooser;

// The observatory devices' surroundings: a fake Alpaca server, a virtual
// clock, recorded boxes and key states, the night log, fresh options and
// switch banks, and no chooser until a test installs one.
class TObservatoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ResetSimulatedSwitchBanks();
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
        TObservatoryChooser::Answer.clear();
        TObservatoryChooser::AskedType.clear();
        TObservatoryChooser::Preselected.clear();
        TObservatoryChooser::Calls = 0;
    }
    void TearDown() override
    {
        vcl::TFormFactory<IAscomChooser>::Install(nullptr);
        ReleaseAscomChooser();
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimulatedSwitchBanks();
        ResetGlobalOptions();
    }
    void InstallChooser(const std::string& answer)
    {
        TObservatoryChooser::Answer = answer;
        vcl::TFormFactory<IAscomChooser>::Install([] { return std::make_unique<TObservatoryChooser>(); });
    }
    // The ProgID of device 0 of Type ("switch") on the fake server.
    std::string ProgId(const std::string& type) const { return server.ProgId(0, type); }
    // How often Text stands in the night log.
    int32_t LogCount(const std::string& text) const
    {
        const std::string all = log.Text();
        int32_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++n;
        return n;
    }
    // The night log has Text on a line with the error banner.
    bool LoggedAsError(const std::string& text) const
    {
        return LogCount("******************** ERROR ******************** " + text) > 0;
    }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{1000};
    TDeviceLogCapture log;
};

} // namespace ov::test
