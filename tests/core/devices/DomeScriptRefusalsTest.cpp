// Scripts run without windows against a fake Alpaca dome that refuses,
// fails or stays silent when asked whether it slews: the script stops with
// the dome's not-responding text, never taking that for a dome that stopped.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"
#include "devices/AscomDriver.h"
#include "devices/TDeviceDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace dome_script_refusals_test {

using TFault = TFakeAlpacaServer::TFault;

class DomeScriptRefusals : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        GlobalOptions.Dome.Protocol = 1;
        GlobalOptions.Dome.AscomName = server.ProgId(0, "dome");
        server.SetValue("Slewing", "false");
    }
    void TearDown() override
    {
        SetDeviceAlpacaTimeouts({});
        THeadlessScriptFixture::TearDown();
    }

    TFakeAlpacaServer server;
};

// A dome whose Slewing read is refused, fails or gets no answer stops
// "dome.slewing" with the dome's not-responding text: a script waiting for
// the end of a slew never takes that for a dome that stopped.
TEST_F(DomeScriptRefusals, ASlewingStateTheDomeCannotTellStopsTheScript)
{
    TAlpacaTimeouts timeouts;
    timeouts.MemberMs = 500;
    SetDeviceAlpacaTimeouts(timeouts);
    server.StallMs = 5000;
    const struct
    {
        const char* Name;
        TFault Fault;
        bool Refused;
    } cases[] = {
        {"told", TFault::None, false},
        {"refused", TFault::ErrorNumber, true},
        {"failing", TFault::Http500, true},
        {"silent", TFault::Stall, true},
    };
    for (const auto& c : cases) {
        server.SetFault("Slewing", c.Fault);
        EXPECT_EQ(Run("dome.connect()\nwhile dome.slewing()\nendwhile\nprint \"stopped\"\n"),
                  c.Refused ? "" : "stopped\n")
            << c.Name << " " << err.str();
        EXPECT_EQ(err.str().find("ASCOM dome is not responding. - Line 2") != std::string::npos, c.Refused)
            << c.Name << " " << err.str();
    }
}

} // namespace dome_script_refusals_test
} // namespace ov::test
