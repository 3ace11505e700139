// The software temperature compensation run by the camera window's timer on
// an Alpaca focuser near the end of its range: the move is clamped to the
// end, nobody is told of an error, and the rest of the timer's turn runs;
// a focuser whose position cannot be read moves nothing, keeps the change
// for its next step and stops no turn either.
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/TExposureEngine.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace compensation_at_the_end_test {

using test::TFakeAlpacaServer;

// Documents that are only kept.
class TKeptFrames : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override { return nullptr; }
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t, bool) override
    {
        Kept.push_back(std::move(document));
        return Kept.back().get();
    }
    void BringToFront(TAstroDocument*) override {}
    int32_t SaveFits(const std::string&, bool, TAstroDocument*) override { return 0; }
    void MarkSaturatedStars(TAstroDocument*) override {}
    int32_t AvailVirtualMB() override { return 100000; }

    std::vector<std::unique_ptr<TAstroDocument>> Kept;
};

// The camera window's engine with the simulator camera; focuser 1 on the
// fake server's focuser at 49980 of 50000 steps, 12 degrees, compensating 10
// steps a degree.
class CompensationAtTheEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        ResetSimuCCDs(1234);
        SimuCamera().Debug = &debug;
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera.ShowDriverDialog(1);
        ASSERT_TRUE(camera.ReadCameraOK());
        camera.SetThreaded(false);
        server.SetValue("MaxStep", "50000");
        server.SetValue("Absolute", "true");
        server.SetValue("Position", "49980");
        server.SetValue("IsMoving", "false");
        server.SetValue("Temperature", "12.0");
        GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
        GlobalOptions.Focuser.TempCompSlope = 10.0;
        GlobalOptions.Focuser.TempCompThreshold = 0.5;
        ASSERT_TRUE(GlobalFocuser(1)->Connect(2, true, true));
        engine.OnGate = [this] { ++gates; };
    }
    void TearDown() override
    {
        camera.Disconnect();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    TFakeAlpacaServer server;
    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    test::TDeviceLogCapture log;
    TDebugOptions debug;
    TACamera camera;
    TACamera guide;
    TKeptFrames frames;
    TExposureEngine engine{camera, guide, frames};
    int32_t gates = 0;
};

TEST_F(CompensationAtTheEnd, AMovePastTheEndGoesToTheEndAndTheTickGoesOn)
{
    TGlobalFocuser& focuser = *GlobalFocuser(1);
    focuser.SetSoftwareTempComp(true);
    // 3.8 degrees warmer: 38 steps up, 18 of them past the end.
    server.SetValue("Temperature", "15.8");
    clock.AdvanceMs(30000);
    server.ClearRequests();
    EXPECT_NO_THROW(engine.Tick());
    EXPECT_EQ(server.Log({"temperature", "ismoving"}), "GET position\nPUT move Position=50000\n");
    EXPECT_EQ(focuser.LastCompensationSteps, 38);
    EXPECT_NEAR(focuser.ReferenceTemperature, 15.8, 1e-9);
    EXPECT_EQ(gates, 1);
    EXPECT_TRUE(ui.Boxes.empty());
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(line.rfind("FOCUSER", 0) == 0 && line.find("ERROR") != std::string::npos) << line;
}

TEST_F(CompensationAtTheEnd, AnUnreadablePositionMovesNothingAndKeepsTheChange)
{
    TGlobalFocuser& focuser = *GlobalFocuser(1);
    server.SetValue("Position", "1000");
    focuser.SetSoftwareTempComp(true);
    server.SetValue("Temperature", "15.8");
    server.SetFault("Position", TFakeAlpacaServer::TFault::ErrorNumber);
    clock.AdvanceMs(30000);
    server.ClearRequests();
    EXPECT_NO_THROW(engine.Tick());
    EXPECT_EQ(server.Log({"temperature", "ismoving"}), "GET position\n");
    EXPECT_NEAR(focuser.ReferenceTemperature, 12.0, 1e-9);
    EXPECT_EQ(gates, 1);
    EXPECT_TRUE(ui.Boxes.empty());
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || (line.find("Temperature compensation") != std::string::npos &&
                            line.find("ERROR") != std::string::npos);
    EXPECT_TRUE(logged);

    // Readable again at the next step: the whole change is made up.
    server.SetFault("Position", TFakeAlpacaServer::TFault::None);
    clock.AdvanceMs(30000);
    server.ClearRequests();
    EXPECT_NO_THROW(engine.Tick());
    EXPECT_EQ(server.Log({"temperature", "ismoving"}), "GET position\nPUT move Position=1038\n");
    EXPECT_NEAR(focuser.ReferenceTemperature, 15.8, 1e-9);
    EXPECT_EQ(gates, 2);
}

} // namespace compensation_at_the_end_test
} // namespace ov
