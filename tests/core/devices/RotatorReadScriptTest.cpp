// Scripts run without windows against a fake Alpaca rotator: an angle that
// was not read is a script error, never an angle.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalRotator.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace rotator_read_script_test {

using TFault = TFakeAlpacaServer::TFault;

class RotatorReadScripts : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        server.SetValue("IsMoving", "false");
        GlobalOptions.Rotator.Protocol = 1;
        GlobalOptions.Rotator.AscomName = server.ProgId(0, "rotator");
        GlobalOptions.Rotator.AscomChooser = false;
    }

    TFakeAlpacaServer server;
};

// A rotator whose position read fails stops the script with the rotator's
// not-responding text, whether it failed from the first read or after a
// good one: it never answers an angle it did not read (0, or the last one).
TEST_F(RotatorReadScripts, ARotatorPositionThatCannotBeReadStopsTheScript)
{
    const struct
    {
        const char* Name;
        bool GoodReadFirst;
    } cases[] = {{"failing at first", false}, {"failing after a good read", true}};
    for (const auto& c : cases) {
        server.SetFault("Position", TFault::None);
        server.SetValue("Position", "45");
        const auto failFromNowOn = [this] {
            // The device is at 10 degrees, but cannot tell.
            server.SetValue("Position", "10");
            server.SetFault("Position", TFault::ErrorNumber);
        };
        if (!c.GoodReadFirst) failFromNowOn();
        // The script waits after its first read; the device fails from then.
        EXPECT_EQ(Run("rotator.connect()\nprint rotator.position()\nwait(1)\nprint rotator.position()\n"
                      "print \"after\"\n",
                      [this] { return !out.str().empty(); }),
                  c.GoodReadFirst ? "45\n" : "")
            << c.Name << " " << err.str();
        failFromNowOn();
        RunToEnd();
        EXPECT_EQ(out.str(), c.GoodReadFirst ? "45\n" : "") << c.Name;
        EXPECT_NE(err.str().find("ASCOM Rotator is not responding."), std::string::npos)
            << c.Name << err.str();
    }
}

// A software sync needs the angle it offsets from: one the rotator cannot
// tell stops the script and keeps the offset, so later targets are not
// turned by a stale angle.
TEST_F(RotatorReadScripts, ASoftwareSyncWithoutAnAngleStopsTheScriptAndKeepsTheOffset)
{
    server.SetValue("Position", "30");
    EXPECT_EQ(Run("rotator.connect()\nrotator.syncsoftware(100)\nprint rotator.position()\nwait(1)\n"
                  "rotator.syncsoftware(200)\nprint \"after\"\n",
                  [this] { return !out.str().empty(); }),
              "100\n")
        << err.str();
    server.SetFault("Position", TFault::ErrorNumber);
    RunToEnd();
    EXPECT_EQ(out.str(), "100\n");
    EXPECT_NE(err.str().find("ASCOM Rotator is not responding."), std::string::npos) << err.str();
    // The offset of the first sync still holds.
    server.SetFault("Position", TFault::None);
    server.SetValue("Position", "40");
    TGlobalRotator* rotator = GlobalRotator();
    ASSERT_TRUE(rotator != nullptr && rotator->HasDriver());
    EXPECT_DOUBLE_EQ(rotator->GetPosition(), 110.0);
}

} // namespace rotator_read_script_test
} // namespace ov::test
