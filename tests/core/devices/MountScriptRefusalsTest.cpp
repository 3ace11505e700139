// Scripts run without windows against fake Alpaca mounts that refuse, fail
// or cannot do what is asked: a move or a park the mount did not take stops
// the script with its text; the script never goes on as if the mount had
// moved or parked.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace mount_script_refusals_test {

using TFault = TFakeAlpacaServer::TFault;

class MountScriptRefusals : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        GlobalOptions.Telescope.ProtocolA = 6; // "ASCOM Driver"
        GlobalOptions.Telescope.AscomName = server.ProgId();
        GlobalOptions.Telescope.AscomChooser = false;
        server.SetValue("RightAscension", "5.5");
        server.SetValue("Declination", "20");
        server.SetValue("Slewing", "false");
        server.SetValue("AtPark", "false");
    }
    int32_t Puts(const std::string& member) const
    {
        int32_t puts = 0;
        for (const TFakeAlpacaServer::TRequest& request : server.Requests())
            puts += request.Method == "PUT" && request.Member == member ? 1 : 0;
        return puts;
    }
    // The output of Source, run on line 2 after the mount connected, on a
    // mount that has Capabilities and whose Member fails with Fault; the
    // script prints "went on" when it gets past Source.
    std::string RunOnMount(const std::vector<std::string>& capabilities, const char* member, TFault fault,
                           const std::string& source)
    {
        server.SetCapabilities(capabilities);
        server.ClearRequests();
        for (const char* faulty : {"PulseGuide", "MoveAxis", "CanPark", "Park"})
            server.SetFault(faulty, std::string(faulty) == member ? fault : TFault::None);
        return Run("telescope.connect()\n" + source + "print \"went on\"\ntelescope.disconnect()\n");
    }

    TFakeAlpacaServer server;
};

// A move the mount refuses, does not answer or cannot make at all stops
// "telescope.pulse" with its text; one it takes, and a direction that moves
// nothing, let the script go on.
TEST_F(MountScriptRefusals, AMoveTheMountDidNotTakeStopsTheScript)
{
    const struct
    {
        const char* Name;
        std::vector<std::string> Capabilities;
        const char* Member;
        TFault Fault;
        const char* Call;
        bool Refused;
    } cases[] = {
        {"pulse taken", {"CanPulseGuide"}, "", TFault::None, "telescope.pulse(\"N\", 0.5)", false},
        {"pulse refused",
         {"CanPulseGuide"},
         "PulseGuide",
         TFault::ErrorNumber,
         "telescope.pulse(\"N\", 0.5)",
         true},
        {"pulse failing", {"CanPulseGuide"}, "PulseGuide", TFault::Http500, "telescope.pulse(\"W\")", true},
        {"axis move refused",
         {"CanMoveAxis"},
         "MoveAxis",
         TFault::ErrorNumber,
         "telescope.pulse(\"E\", 1)",
         true},
        {"no way to move", {}, "", TFault::None, "telescope.pulse(\"S\", 1)", true},
        {"no direction", {}, "", TFault::None, "telescope.pulse(\"X\", 1)", false},
    };
    for (const auto& c : cases) {
        const std::string output = RunOnMount(c.Capabilities, c.Member, c.Fault, std::string(c.Call) + "\n");
        EXPECT_EQ(output, c.Refused ? "" : "went on\n") << c.Name << " " << err.str();
        EXPECT_EQ(err.str().find("Telescope move failed - Line 2") != std::string::npos, c.Refused)
            << c.Name << " " << err.str();
    }
}

// A park the mount could not tell whether it can make (CanPark failing with
// an HTTP error or an error of the device's own alike), or refuses, stops
// "telescope.park" with its text; a park it takes lets the script go on, and
// so does a mount that says it cannot park (CanPark false, or not
// implemented), which is left alone.
TEST_F(MountScriptRefusals, AParkTheMountDidNotTakeStopsTheScript)
{
    const struct
    {
        const char* Name;
        std::vector<std::string> Capabilities;
        const char* Member;
        TFault Fault;
        bool Refused;
        // Parks sent to the mount.
        int32_t Sent;
    } cases[] = {
        {"park taken", {"CanPark"}, "", TFault::None, false, 1},
        {"cannot park", {}, "", TFault::None, false, 0},
        {"CanPark unreadable", {"CanPark"}, "CanPark", TFault::Http500, true, 0},
        {"CanPark answered with a device error", {"CanPark"}, "CanPark", TFault::DeviceError, true, 0},
        {"CanPark not implemented", {"CanPark"}, "CanPark", TFault::ErrorNumber, false, 0},
        {"park refused", {"CanPark"}, "Park", TFault::ErrorNumber, true, 1},
    };
    for (const auto& c : cases) {
        const std::string output = RunOnMount(c.Capabilities, c.Member, c.Fault, "telescope.park()\n");
        EXPECT_EQ(output, c.Refused ? "" : "went on\n") << c.Name << " " << err.str();
        EXPECT_EQ(err.str().find("Parking failed - Line 2") != std::string::npos, c.Refused)
            << c.Name << " " << err.str();
        EXPECT_EQ(Puts("park"), c.Sent) << c.Name;
    }
}

} // namespace mount_script_refusals_test
} // namespace ov::test
