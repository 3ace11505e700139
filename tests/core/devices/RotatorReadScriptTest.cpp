// Scripts run without windows against a fake Alpaca rotator: an angle that
// was not read is a script error, never an angle.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"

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

} // namespace rotator_read_script_test
} // namespace ov::test
