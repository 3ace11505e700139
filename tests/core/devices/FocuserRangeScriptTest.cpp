// Scripts run without windows against a fake Alpaca focuser: the moves they
// send are the targets asked for, within the focuser's range, and a focuser
// without a range does not connect.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace focuser_range_script_test {

class FocuserRangeScripts : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        server.SetValue("Absolute", "true");
        server.SetValue("IsMoving", "false");
        GlobalOptions.Focuser.Protocol = 2;
        GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
        GlobalOptions.Focuser.AscomChooser = false;
    }
    // The Position of every Move sent, one a line.
    std::string Moves() const
    {
        std::string moves;
        for (const TFakeAlpacaServer::TRequest& request : server.Requests())
            if (request.Method == "PUT" && request.Member == "move")
                moves += request.Params.at("Position") + "\n";
        return moves;
    }

    TFakeAlpacaServer server;
};

// The script's number reaches the focuser whole (no cut at 2,000,000,000),
// and the target, relative or absolute, is clamped to 0..MaxStep.
TEST_F(FocuserRangeScripts, AFocuserMoveGoesToTheTargetWithinTheRange)
{
    const struct
    {
        const char* MaxStep;
        const char* Position;
        const char* Absolute;
        const char* Call;
        const char* Sent;
    } cases[] = {
        {"2147483647", "0", "true", "focuser.gotorelative(2147483000)", "2147483000"},
        {"2147483647", "0", "true", "focuser.gotoabsolute(2147483000)", "2147483000"},
        {"2147483647", "2147483600", "true", "focuser.gotorelative(300)", "2147483647"},
        {"2147483647", "2147483600", "true", "focuser.gotorelative(5000000000)", "2147483647"},
        {"2147483647", "2147483600", "true", "focuser.gotoabsolute(5000000000)", "2147483647"},
        {"50000", "49980", "true", "focuser.gotorelative(38)", "50000"},
        {"50000", "100", "true", "focuser.gotorelative(5000000000)", "50000"},
        {"50000", "100", "true", "focuser.gotorelative(-5000000000)", "0"},
        {"50000", "100", "true", "focuser.gotoabsolute(-5000000000)", "0"},
        {"50000", "100", "true", "focuser.gotorelative(-99.9)", "1"},
        // A focuser that only moves relatively, from 10000: as far as a
        // 32-bit step goes.
        {"50000", "0", "false", "focuser.gotorelative(2147483000)", "2147473647"},
    };
    for (const auto& c : cases) {
        server.SetValue("MaxStep", c.MaxStep);
        server.SetValue("Position", c.Position);
        server.SetValue("Absolute", c.Absolute);
        server.ClearRequests();
        EXPECT_EQ(
            Run(std::string("focuser.connect()\n") + c.Call + "\nprint \"moved\"\nfocuser.disconnect()\n"),
            "moved\n")
            << c.Call << " " << err.str();
        EXPECT_EQ(Moves(), std::string(c.Sent) + "\n") << c.MaxStep << " " << c.Position << " " << c.Call;
    }
}

// An absolute focuser whose MaxStep is below 1 has no range to move in: the
// connect fails (and the device hears Connected=False), so no move reaches
// it. A relative one with the same MaxStep has no use for a range: it
// connects and its moves go out.
TEST_F(FocuserRangeScripts, AnAbsoluteFocuserWithoutARangeDoesNotConnect)
{
    server.SetValue("Position", "26000");
    const struct
    {
        const char* MaxStep;
        bool Absolute;
    } cases[] = {{"0", true}, {"-1", true}, {"0", false}, {"-1", false}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.MaxStep) + (c.Absolute ? " absolute" : " relative");
        server.SetValue("MaxStep", c.MaxStep);
        server.SetValue("Absolute", c.Absolute ? "true" : "false");
        server.ClearRequests();
        if (!c.Absolute) {
            EXPECT_EQ(Run("focuser.connect()\nfocuser.gotorelative(500)\nprint \"moved\"\n"
                          "print focuser.connected()\nfocuser.disconnect()\n"),
                      "moved\nTrue\n")
                << name << " " << err.str();
            EXPECT_EQ(Moves(), "500\n") << name;
            EXPECT_EQ(server.ConnectedWrites("False"), 1) << name;
            continue;
        }
        EXPECT_EQ(Run("focuser.connect()\nfocuser.gotoabsolute(26000)\nprint \"moved\"\n"), "") << name;
        EXPECT_NE(err.str().find("Cannot connect focuser"), std::string::npos) << err.str();
        EXPECT_EQ(Run("print focuser.silentconnect(); focuser.connected()\nfocuser.gotoabsolute(26000)\n"),
                  "False False\n");
        EXPECT_NE(err.str().find("Focuser is not connected"), std::string::npos) << err.str();
        EXPECT_EQ(Moves(), "") << name;
        EXPECT_EQ(server.ConnectedWrites("False"), 2) << name;
    }
}

} // namespace focuser_range_script_test
} // namespace ov::test
