// "focuser.wait" against a fake Alpaca focuser on the program's manual
// clock: a focuser that says it moves for ever while its position stays the
// same fails the wait after a minute; a slow one, one that moves only
// relatively and one whose position cannot be read are waited for.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"
#include "platform/Clock.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ov::test {
namespace focuser_wait_script_test {

using TFault = TFakeAlpacaServer::TFault;

class FocuserWaitScript : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        server.SetValue("MaxStep", "50000");
        server.SetValue("Position", "1000");
        server.SetValue("IsMoving", "true");
        GlobalOptions.Focuser.Protocol = 2;
        GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
        GlobalOptions.Focuser.AscomChooser = false;
    }

    TFakeAlpacaServer server;
};

constexpr uint32_t kForEver = std::numeric_limits<uint32_t>::max();

TEST_F(FocuserWaitScript, AFocuserThatSaysItMovesButStaysFailsTheWaitAfterAMinute)
{
    const struct
    {
        const char* Name;
        const char* Absolute;
        // The position goes one step on every this long (0: never).
        uint32_t StepEveryMs;
        // The Position read fails during the wait.
        bool PositionFails;
        // It says it moves this long, then that it stopped.
        uint32_t MovesForMs;
        // The wait failed, else it ended with the move.
        bool Fails;
    } cases[] = {
        {"stuck for ever", "true", 0, false, kForEver, true},
        {"a slow focuser", "true", 50000, false, 180000, false},
        {"moves only relatively", "false", 0, false, 180000, false},
        {"position unreadable", "true", 0, true, 180000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        server.SetValue("Absolute", c.Absolute);
        server.SetValue("Position", "1000");
        server.SetValue("IsMoving", "true");
        server.SetFault("Position", TFault::None);
        uint64_t waitFrom = 0;
        const std::string output = Run(
            "focuser.connect()\nfocuser.gotoabsolute(20000)\nfocuser.wait()\nprint \"moved\"\n",
            [&] {
                const uint64_t now = platform::TickCount64();
                // The script waits from its first turn on.
                if (waitFrom == 0) {
                    waitFrom = now;
                    if (c.PositionFails) server.SetFault("Position", TFault::ErrorNumber);
                }
                const uint64_t moving = now - waitFrom;
                if (c.StepEveryMs > 0)
                    server.SetValue("Position", std::to_string(20000 + moving / c.StepEveryMs));
                if (moving >= c.MovesForMs) server.SetValue("IsMoving", "false");
                return false;
            },
            900000);
        const uint64_t waited = platform::TickCount64() - waitFrom;
        if (c.Fails) {
            EXPECT_EQ(output, "");
            EXPECT_NE(err.str().find("Focuser not responding"), std::string::npos) << err.str();
            // A minute of the same position, told at the next poll after it.
            EXPECT_GE(waited, static_cast<uint64_t>(TScriptRunControl::kFocuserStillMs));
            EXPECT_LT(waited, static_cast<uint64_t>(TScriptRunControl::kFocuserStillMs) + 2000u);
        } else {
            EXPECT_EQ(output, "moved\n") << err.str();
            EXPECT_EQ(err.str(), "");
            EXPECT_GE(waited, c.MovesForMs);
        }
    }
}

} // namespace focuser_wait_script_test
} // namespace ov::test
