// A connect given up once Connected=True has gone out tells the device
// Connected=False once, and does not wait for a silent device to say so; a
// Connected=True the device turned down (an ErrorNumber, an HTTP error) is
// not followed by Connected=False, which on a shared server could drop
// another program's connection: every Alpaca device family, for each way a
// connect can fail.
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/AscomDriver.h"
#include "devices/TAscomFW.h"
#include "devices/TAscomTE.h"
#include "devices/TCover.h"
#include "devices/TDeviceDriver.h"
#include "devices/TDome.h"
#include "devices/TFocuser.h"
#include "devices/TRotator.h"
#include "devices/TSafetyMonitor.h"
#include "devices/TSwitch.h"
#include "devices/TWeather.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace ov {
namespace abandoned_connect_test {

using test::TFakeAlpacaServer;
using TFault = TFakeAlpacaServer::TFault;

// One family: its Alpaca type, the member its connect reads or writes after
// Connected=True has gone out (Connected itself when it reads nothing), and
// its connect to a ProgID with time-outs.
struct TFamily
{
    const char* Name;
    const char* Type;
    const char* StepMember;
    std::function<bool(const std::string& progId, const TAlpacaTimeouts& timeouts)> Connect;
};

// A driver of an observatory family, connected straight to the ProgID with
// the installed time-outs.
template <typename TDriver>
bool ConnectObservatoryDriver(const std::string& progId, const TAlpacaTimeouts& timeouts)
{
    SetDeviceAlpacaTimeouts(timeouts);
    TDriver driver;
    const bool connected = driver.Connect(progId, true);
    SetDeviceAlpacaTimeouts({});
    return connected;
}

const TFamily kFamilies[] = {
    {"focuser", "focuser", "MaxStep", ConnectObservatoryDriver<TAscomFocuser>},
    {"rotator", "rotator", "Connected", ConnectObservatoryDriver<TAscomRotator>},
    {"switch", "switch", "Connected", ConnectObservatoryDriver<TAscomSwitch>},
    {"cover", "covercalibrator", "Connected", ConnectObservatoryDriver<TAscomCover>},
    {"weather", "observingconditions", "Connected", ConnectObservatoryDriver<TAscomWeather>},
    {"safety", "safetymonitor", "Connected", ConnectObservatoryDriver<TAscomSafetyMonitor>},
    {"dome", "dome", "Connected", ConnectObservatoryDriver<TAscomDome>},
    {"filterwheel", "filterwheel", "Connected",
     [](const std::string& progId, const TAlpacaTimeouts& timeouts) {
         GlobalOptions.FilterWheel.AscomName = progId;
         TAscomFW wheel;
         wheel.Timeouts = timeouts;
         return wheel.Connect(0, 0, false);
     }},
    {"mount", "telescope", "Connected",
     [](const std::string& progId, const TAlpacaTimeouts& timeouts) {
         GlobalOptions.Telescope.AscomName = progId;
         TAscomTE mount;
         mount.UseChooser = false;
         mount.Timeouts = timeouts;
         return mount.Connect(1, false, false);
     }},
};

// How the connect fails.
enum class TConnectFault
{
    // The device turns Connected=True itself down.
    RefusedHttp500,
    RefusedErrorNumber,
    RefusedDeviceError,
    // Connected=True taken, the family's step member after it fails (only
    // for a family whose connect goes on after Connected=True).
    StepHttp500,
    StepErrorNumber,
    // The device holds Connected=True (and everything after it) past the
    // time-out.
    NoAnswer,
    // The user stops the connect while the device holds the step.
    Stop,
};

std::string ConnectFaultName(TConnectFault fault)
{
    switch (fault) {
    case TConnectFault::RefusedHttp500:
        return "RefusedHttp500";
    case TConnectFault::RefusedErrorNumber:
        return "RefusedErrorNumber";
    case TConnectFault::RefusedDeviceError:
        return "RefusedDeviceError";
    case TConnectFault::StepHttp500:
        return "StepHttp500";
    case TConnectFault::StepErrorNumber:
        return "StepErrorNumber";
    case TConnectFault::NoAnswer:
        return "NoAnswer";
    case TConnectFault::Stop:
        return "Stop";
    }
    return "?";
}

// The names the test's cases print as.
void PrintTo(const TFamily& family, std::ostream* os)
{
    *os << family.Name;
}
void PrintTo(TConnectFault fault, std::ostream* os)
{
    *os << ConnectFaultName(fault);
}

bool Refusal(TConnectFault fault)
{
    return fault == TConnectFault::RefusedHttp500 || fault == TConnectFault::RefusedErrorNumber ||
           fault == TConnectFault::RefusedDeviceError;
}

// Every family with every fault its connect can meet.
std::vector<std::tuple<TFamily, TConnectFault>> FamiliesAndFaults()
{
    std::vector<std::tuple<TFamily, TConnectFault>> cases;
    for (const TFamily& family : kFamilies) {
        for (const TConnectFault fault :
             {TConnectFault::RefusedHttp500, TConnectFault::RefusedErrorNumber,
              TConnectFault::RefusedDeviceError, TConnectFault::NoAnswer, TConnectFault::Stop})
            cases.emplace_back(family, fault);
        if (std::string(family.StepMember) != "Connected")
            for (const TConnectFault fault : {TConnectFault::StepHttp500, TConnectFault::StepErrorNumber})
                cases.emplace_back(family, fault);
    }
    return cases;
}

class AbandonedConnect : public ::testing::TestWithParam<std::tuple<TFamily, TConnectFault>>
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        SetLongCallWait({});
        SetDeviceAlpacaTimeouts({});
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    test::TDeviceLogCapture log;
};

TEST_P(AbandonedConnect, TellsADeviceThatMayHaveTakenItOnceAndOneThatRefusedItNever)
{
    const auto& [family, fault] = GetParam();
    const std::string step = family.StepMember;
    TAlpacaTimeouts timeouts;
    // Held calls outlast the test by far; a member time-out that only the
    // held calls meet can be short.
    server.StallMs = 30000;
    switch (fault) {
    case TConnectFault::RefusedHttp500:
        server.SetFault("Connected", TFault::Http500);
        break;
    case TConnectFault::RefusedErrorNumber:
        server.SetFault("Connected", TFault::ErrorNumber);
        break;
    case TConnectFault::RefusedDeviceError:
        server.SetFault("Connected", TFault::DeviceError);
        break;
    case TConnectFault::StepHttp500:
        server.SetFault(step, TFault::Http500);
        break;
    case TConnectFault::StepErrorNumber:
        server.SetFault(step, TFault::ErrorNumber);
        break;
    case TConnectFault::NoAnswer:
        server.SetFault("Connected", TFault::Stall);
        timeouts.MemberMs = 250;
        break;
    case TConnectFault::Stop:
        server.SetFault(step, TFault::Stall);
        if (step == "Connected") timeouts.MemberMs = 250;
        // Stop once the device holds the step.
        SetLongCallWait({{}, [this] { return !server.Stalls().empty(); }, {}, {}});
        break;
    }
    const bool connected = family.Connect(server.ProgId(0, family.Type), timeouts);
    SetLongCallWait({});
    EXPECT_FALSE(connected);
    EXPECT_EQ(server.ConnectedWrites("False"), Refusal(fault) ? 0 : 1) << server.Log();
    // A device that holds its calls is not waited for: the connect is over
    // while it still holds them, Connected=False included.
    for (const TFakeAlpacaServer::TStall& stall : server.Stalls())
        EXPECT_FALSE(stall.Answered()) << stall.Member;
    if (fault == TConnectFault::NoAnswer) {
        EXPECT_EQ(server.Stalls().size(), 2u) << server.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(FamiliesAndFaults, AbandonedConnect, ::testing::ValuesIn(FamiliesAndFaults()),
                         [](const ::testing::TestParamInfo<AbandonedConnect::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" +
                                    ConnectFaultName(std::get<1>(info.param));
                         });

} // namespace abandoned_connect_test
} // namespace ov
