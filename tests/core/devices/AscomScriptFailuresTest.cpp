// Scripts run without windows against fake Alpaca devices that refuse or
// fail: the script learns of it (a False, or a script error), never gets a
// success or a value the device did not give.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"
#include "devices/TFilterWheel.h"
#include "devices/TelescopeProtocols.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace ascom_script_failures_test {

using TFault = TFakeAlpacaServer::TFault;

class AscomScriptFailures : public THeadlessScriptFixture
{
protected:
    int32_t Puts(const std::string& member) const
    {
        int32_t puts = 0;
        for (const TFakeAlpacaServer::TRequest& request : server.Requests())
            puts += request.Method == "PUT" && request.Member == member ? 1 : 0;
        return puts;
    }

    TFakeAlpacaServer server;
};

// A move the wheel refuses is a failed wheel.goto.
TEST_F(AscomScriptFailures, AWheelMoveTheWheelRefusesIsFalse)
{
    server.SetValue("Position", "0");
    GlobalOptions.FilterWheel.Protocol = FilterWheelModelAscom;
    GlobalOptions.FilterWheel.AscomName = server.ProgId(0, "filterwheel");
    GlobalOptions.FilterWheel.AscomChooser = false;
    EXPECT_EQ(Run("wheel.connect()\nprint wheel.connected(); wheel.goto(2)\n"), "True True\n");
    server.SetFault("Position", TFault::ErrorNumber);
    EXPECT_EQ(Run("wheel.connect()\nprint wheel.connected(); wheel.goto(3)\n"), "True False\n") << err.str();
    EXPECT_EQ(Puts("position"), 2);
}

// A sync the mount refuses is a failed telescope.syncto.
TEST_F(AscomScriptFailures, ASyncTheMountRefusesIsFalse)
{
    server.SetCapabilities({"CanSlew", "CanSlewAsync", "CanSync"});
    server.SetValue("RightAscension", "5.5");
    server.SetValue("Declination", "20");
    server.SetValue("Slewing", "false");
    GlobalOptions.Telescope.ProtocolA = 6; // "ASCOM Driver"
    GlobalOptions.Telescope.AscomName = server.ProgId();
    GlobalOptions.Telescope.AscomChooser = false;
    EXPECT_EQ(Run("telescope.connect()\nprint telescope.syncto(6, 21)\n"), "True\n");
    server.SetFault("SyncToCoordinates", TFault::ErrorNumber);
    EXPECT_EQ(Run("telescope.connect()\nprint telescope.syncto(6, 22)\n"), "False\n");
    EXPECT_EQ(Puts("synctocoordinates"), 2);
}

// A position read the focuser fails is a script error, so a move computed
// from it (position + 300) is never sent.
TEST_F(AscomScriptFailures, AFailedFocuserPositionReadStopsTheScript)
{
    server.SetValue("MaxStep", "50000");
    server.SetValue("Absolute", "true");
    server.SetValue("Position", "25000");
    server.SetValue("IsMoving", "false");
    GlobalOptions.Focuser.Protocol = 2;
    GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
    GlobalOptions.Focuser.AscomChooser = false;
    EXPECT_EQ(Run("print focuser.connect(); focuser.position()\n"), "True 25000\n");
    server.SetFault("Position", TFault::Http500);
    EXPECT_EQ(Run("focuser.connect()\nfocuser.gotoabsolute(focuser.position() + 300)\nprint \"moved\"\n"),
              "");
    EXPECT_NE(err.str().find("Focuser position unknown"), std::string::npos) << err.str();
    EXPECT_EQ(Puts("move"), 0);
}

} // namespace ascom_script_failures_test
} // namespace ov::test
