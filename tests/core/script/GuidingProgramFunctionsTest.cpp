/*
 * Runs script calls to the "phd." functions against a fake guiding server and checks both the
 * exact request lines the server receives and what the script prints. A call goes from the script
 * runner through the registered main form to that form's client, which talks to the server on its
 * port, and the handler's answer travels back the same way. The registered form is global state,
 * so the fixture sets it before each test and clears it afterwards.
 */
#include "ScriptHarness.h"

#include "core/devices/FakeGuidingServer.h"

#include "base/options/TOVOptions.h"
#include "devices/TPHD2.h"
#include "documents/forms/IFormGUIMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace guiding_program_functions_test {

std::string Reply(const std::string& request, const std::string& body)
{
    // The search text is 6 characters long, so the id starts at at + 6. Two characters are taken,
    // which fits the ids used here: "id": 45} gives 45. A one-digit id would drag the closing
    // brace along, and a three-digit one would be cut.
    const size_t at = request.find("\"id\": ");
    const std::string id = at == std::string::npos ? "0" : request.substr(at + 6, 2);
    return R"({"jsonrpc":"2.0",)" + body + R"(,"id":)" + id + "}";
}

// The camera control window as far as the "phd." functions reach it: its
// guiding-program client.
class TCameraWithClient final : public IFormGUIMain
{
public:
    explicit TCameraWithClient(uint16_t port) : client(port) {}

    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return false; }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    TPHD2* GuidingProgram() override { return &client; }

    // Held by value, so the pointer from GuidingProgram() is valid only as long as this window
    // lives.
    TPHD2 client;
};

class GuidingProgramFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScriptBuiltins(nullptr);
        ResetGlobalOptions();
        // Each option gets a value of its own, so a request shows which one it used: the amount
        // 2.4 appears as 2, the pixels as 0.8 and the time as 7.
        GlobalOptions.Guide.DitherPHDAmount = 2.4;
        GlobalOptions.Guide.DitherPHDPixel = 0.8;
        GlobalOptions.Guide.DitherPHDTime = 7.0;
        GlobalOptions.Guide.DitherPHDTimeOut = 25.0;
        server.SetHandler([](const std::string& request) -> std::vector<std::string> {
            if (request.find("get_app_state") != std::string::npos)
                return {Reply(request, R"("result":"Looping")")};
            return {Reply(request, R"("result":0)")};
        });
        SetFormGUIMain(camera.get());
    }
    void TearDown() override
    {
        // The global holds a plain pointer, and the fixture destroys the window after TearDown, so
        // it is cleared here first.
        SetFormGUIMain(nullptr);
        ResetGlobalOptions();
    }

    // Runs Source; the request lines the guiding program got meanwhile.
    std::vector<std::string> Requests(const std::string& source)
    {
        // The server keeps its requests across calls, so the count taken before the run marks
        // where the new ones begin.
        const size_t before = server.Requests().size();
        output = runner.Run(source);
        // One copy serves both iterators, which must come from the same vector.
        const std::vector<std::string> all = server.Requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // Declared before the camera, whose initializer asks for the server's port. Members are
    // destroyed in reverse order, so the client goes before the server it talks to.
    TFakeGuidingServer server;
    TScriptRunner runner;
    std::unique_ptr<TCameraWithClient> camera = std::make_unique<TCameraWithClient>(server.Port());
    std::string output;
};

// Without the camera window there is no client: the calls fail.
TEST_F(GuidingProgramFunctionsTest, WithoutTheCameraWindowTheCallsFail)
{
    SetFormGUIMain(nullptr);
    EXPECT_EQ(Requests("print phd.pause(); phd.status()"), std::vector<std::string>{});
    EXPECT_EQ(output, "False Error");
}

TEST_F(GuidingProgramFunctionsTest, SettleValuesAndDitherForms)
{
    // Values out of range are pulled to the nearest limit instead of being refused: guide(0.1, 20,
    // 5) goes out with 0.3 pixels, a time of 15 and a timeout of 10. Exposure is given in seconds
    // and sent in milliseconds, so 1.5 becomes 1500.
    const struct
    {
        std::string Source;
        std::string Request;
    } cases[] = {
        // One number: the options' settle pixels and time, the default timeout.
        {"print phd.dither(3)",
         R"({"method": "dither", "params": [3, false, {"pixels": 0.8, "time": 7, "timeout": 60}], "id": 45})"},
        {"print phd.dither(3, 2, 10, 90)",
         R"({"method": "dither", "params": [3, false, {"pixels": 2.0, "time": 10, "timeout": 90}], "id": 45})"},
        // Nothing: the options' amount too.
        {"print phd.dither()",
         R"({"method": "dither", "params": [2, false, {"pixels": 0.8, "time": 7, "timeout": 60}], "id": 45})"},
        {"print phd.guide(0.1, 20, 5)",
         R"({"method": "guide", "params": [{"pixels": 0.3, "time": 15, "timeout": 10}, false], "id": 46})"},
        {"print phd.calibrateandguide()",
         R"({"method": "guide", "params": [{"pixels": 1.5, "time": 6, "timeout": 60}, true], "id": 46})"},
        {"print phd.setexposure(1.5)", R"({"method": "set_exposure", "params": [1500], "id": 44})"},
        {"print phd.pause()", R"({"method": "set_paused", "params": [true,"full"], "id": 42})"},
        {"print phd.resume()", R"({"method": "set_paused", "params": [false,"full"], "id": 42})"},
        {"print phd.stop()", R"({"method": "stop_capture", "id": 43})"},
        {"print phd.connectdevices()", R"({"method": "set_connected", "params": [true,"full"], "id": 41})"},
        {"print phd.disconnectdevices()",
         R"({"method": "set_connected", "params": [false,"full"], "id": 41})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Requests(c.Source), std::vector<std::string>{c.Request}) << c.Source;
        EXPECT_EQ(output, "True") << c.Source;
        EXPECT_EQ(runner.Error, "") << c.Source;
    }
    EXPECT_EQ(Requests("print phd.status()"),
              std::vector<std::string>{R"({"method": "get_app_state", "id": 38})"});
    EXPECT_EQ(output, "Looping");
    // A wrong number of arguments is a script error raised before anything is sent. Dither is
    // accepted with none, one or four, but not with two or three.
    for (const char* source : {"print phd.dither(3, 2)", "print phd.dither(1, 2, 3)", "print phd.guide(1)"}) {
        EXPECT_TRUE(Requests(source).empty()) << source;
        EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1") << source;
    }
}

TEST_F(GuidingProgramFunctionsTest, WithoutTheProgramEveryCallFailsQuietly)
{
    // A port nobody listens on any more.
    uint16_t port = 0;
    {
        // The server lives only for this block: it supplies a real port number, and its end leaves
        // that port without a listener.
        TFakeGuidingServer gone;
        port = gone.Port();
    }
    // The assignment destroys the old window while it is still registered, so the new one must be
    // registered before a script runs.
    camera = std::make_unique<TCameraWithClient>(port);
    SetFormGUIMain(camera.get());
    // An unreachable program shows only in the returned values, False or Error. The script itself
    // goes on through all three calls and reports no error.
    EXPECT_EQ(runner.Run("print phd.pause(); phd.status(); phd.dither(3)"), "False Error False");
    EXPECT_EQ(runner.Error, "");
}

} // namespace guiding_program_functions_test
} // namespace ov::test
