/*
 * Checks that a headless script run takes its focuser from the saved options file and not from the
 * options already in memory. The test points the configuration folder at a temporary one, saves
 * options that name a fake Alpaca server, resets those in memory, then runs a script and looks for
 * the server's position in its output.
 */
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/platform/TempFolder.h"
#include "platform/Processor.h"
#include "script/BuiltinRegistry.h"
#include "script/HeadlessRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ov::test::headless_options {

// The configuration folder of the run, put back afterwards.
class TConfigFolder
{
public:
    explicit TConfigFolder(const std::string& path)
    {
        if (const char* old = std::getenv("ORVETICA_CONFIG_DIR")) saved_ = old;
        setenv("ORVETICA_CONFIG_DIR", path.c_str(), 1);
    }
    ~TConfigFolder()
    {
        // Empty stands for a variable that was not set; one that was set to an empty string is
        // removed as well.
        if (saved_.empty())
            unsetenv("ORVETICA_CONFIG_DIR");
        else
            setenv("ORVETICA_CONFIG_DIR", saved_.c_str(), 1);
        // Comes after the variable is back, so that the options are no longer prepared with the
        // temporary folder in place.
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
    }

private:
    std::string saved_;
};

TEST(HeadlessOptions, AScriptDrivesTheFocuserTheOptionsFileNames)
{
    TFakeAlpacaServer server;
    server.SetValue("MaxStep", "50000");
    server.SetValue("Absolute", "true");
    server.SetValue("Position", "4321");
    platform::test::TTempFolder config;
    // Declared after config and so destroyed first: the variable stops naming the folder before
    // the folder object goes.
    const TConfigFolder folder(config.Path());
    ResetGlobalOptions();
    GlobalOptions.InitRuntime();
    GlobalOptions.Focuser.Protocol = 2;
    GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
    ASSERT_TRUE(GlobalOptions.SaveToIni());
    // What the process holds at start: the defaults (the simulator).
    ResetGlobalOptions();

    const std::string script =
        config.Write("f.bas", "print focuser.silentconnect()\nprint focuser.position()\n");
    std::vector<std::string> parameters = {"-script", script};
    platform::SetFastFPUMode();
    SetScriptBuiltins(nullptr);
    std::istringstream in;
    std::ostringstream out, err;
    const std::atomic<bool> stop{false};
    const int code = HeadlessMain(TRunSwitches{}, parameters, in, out, err, stop);
    EXPECT_EQ(code, 0) << err.str();
    // The script text does not contain 4321, so the number has to come from the server; the log
    // confirms the request.
    EXPECT_NE(out.str().find("4321"), std::string::npos) << out.str();
    EXPECT_NE(server.Log().find("GET position"), std::string::npos) << server.Log();
}

} // namespace ov::test::headless_options
