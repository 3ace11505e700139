/*
 * Checks the filter wheel window's logic without a window: names and letters, connecting, moving,
 * storing options and telling others. A move passes from GotoFilter or a button to the driver,
 * while the same event goes out on three paths that the fixture records: the message bus, the
 * OnChange listener and the OnRows callback. The tests compare those records with the wheel's own
 * state, above all KnownFilter, which is 0 while the position is not known. Options live in the
 * process-wide GlobalOptions, which is reset before and after each test, and edits are written to
 * it once SettingsLoaded is set.
 */
#include "base/options/TOVOptions.h"
#include "devices/HidApi.h"
#include "devicewindows/TFilterWheelControl.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "vcl/KeyCodes.h"

#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/SerialTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace ov {
namespace filter_wheel_control_test {

using TCalls = std::vector<std::pair<int32_t, int32_t>>;

// A USB wheel whose answers the test sets.
class TScriptedHid final : public IHidApi
{
public:
    // The answer to every read. The tests use 2 for a wheel that replies and 0 for one that does
    // not, which makes the move fail.
    int32_t ReadResult = 2;
    int32_t Writes = 0;
    int Handle = 1;

    bool Load() override { return true; }
    bool Init() override { return true; }
    std::vector<THidDeviceRecord> Enumerate() override { return {{"/dev/hidraw0", 0x1278, 0x0920}}; }
    // Hands out the address of a member, so the handle is not null and stays valid as long as this
    // fake lives.
    THandle Open(const std::string&) override { return &Handle; }
    int32_t Write(THandle, const uint8_t*, size_t size) override
    {
        ++Writes;
        return static_cast<int32_t>(size);
    }
    int32_t Read(THandle, uint8_t*, size_t, int32_t) override { return ReadResult; }
    void Close(THandle) override {}
};

// The engine with fresh options, the virtual clock, recorded boxes, the
// night log, and what the listener, the window's callbacks and the local
// bus were told.
class FilterWheelControl : public test::SerialFixture
{
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
        // Registered in lower case although the other process sees the name as OV30FW: the bus
        // matches names without regard to case. The returned number is needed to remove the
        // receiver, whose callback refers to this fixture.
        receiver_ =
            platform::AddMessageReceiver("ov30fw", [this](int32_t w, int32_t l) { bus.emplace_back(w, l); });
        wheel.OnChange = [this](int32_t code) { listener.push_back(code); };
        wheel.OnRows = [this](int32_t count) { rows.push_back(count); };
        wheel.LoadSettings(GlobalOptions.FilterWheel);
    }
    void TearDown() override
    {
        // The wheel is disconnected while its receiver, the scripted USB layer and the UI services
        // are still in place; they are taken away afterwards.
        wheel.DisconnectIfConnected();
        platform::RemoveMessageReceiver(receiver_);
        SetHidApi(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
        SerialFixture::TearDown();
    }
    void ConnectSimulator()
    {
        wheel.Model = FilterWheelModelSimulator;
        ASSERT_TRUE(wheel.Connect(false));
        // Connecting itself tells the bus, the listener and the rows callback. Clearing the
        // records here lets a test compare just what its own moves cause.
        Forget();
    }
    void Forget()
    {
        bus.clear();
        listener.clear();
        rows.clear();
    }

    vcl::TRecordingUiServices ui;
    test::TDeviceLogCapture log;
    TScriptedHid hid;
    TFilterWheelControl wheel;
    TCalls bus;
    std::vector<int32_t> listener;
    std::vector<int32_t> rows;

private:
    int32_t receiver_ = 0;
};

TEST_F(FilterWheelControl, LettersAndNames)
{
    // Index 0 is the X for no filter; index n is the first letter of name n, which sits in Names[n
    // - 1]. Numbers outside 0 to 12 are clamped, so -3 gives X and 13 gives the A of filter 12.
    const std::u32string letters = U"XRGBCONMCYIVA";
    for (int32_t n = 0; n <= 12; ++n)
        EXPECT_EQ(wheel.FilterLetter(n), letters[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(wheel.FilterLetter(-3), U'X');
    EXPECT_EQ(wheel.FilterLetter(13), U'A') << "clamped to 12";
    EXPECT_EQ(wheel.FilterName(0), "R-Red");
    EXPECT_EQ(wheel.FilterName(99), "A-AntiUV");
    // The search runs from filter 1 upwards and ignores case. Filters 4 and 8 both begin with C,
    // and the lower number wins.
    EXPECT_EQ(wheel.FindFilterByLetter('c'), 4) << "C-Clear before C-Cyan";
    EXPECT_EQ(wheel.FindFilterByLetter('C'), 4);
    EXPECT_EQ(wheel.FindFilterByLetter('a'), 12);
    EXPECT_EQ(wheel.FindFilterByLetter('z'), -1);
    EXPECT_EQ(wheel.FindFilterByLetter('x'), -1) << "X stands for no filter, not for a name";

    wheel.Names[0] = "h alpha";
    wheel.Names[1] = "";
    wheel.Names[2] = "3nm";
    EXPECT_EQ(wheel.FilterLetter(1), U'H');
    EXPECT_EQ(wheel.FilterLetter(2), U'X');
    EXPECT_EQ(wheel.FilterLetter(3), U'3');
    EXPECT_EQ(wheel.FindFilterByLetter('h'), 1);
    // An empty name yields X, so the search that found nothing for x before now stops at filter 2,
    // whose name was cleared.
    EXPECT_EQ(wheel.FindFilterByLetter('x'), 2) << "an empty name's letter";

    // Names beyond ASCII are known by their whole first character: Ä, Å, Ö
    // and Ü share their first byte and still name four filters.
    wheel.Names[3] = "\xC3\x84-A umlaut";
    wheel.Names[4] = "\xC3\x85-A ring";
    wheel.Names[5] = "\xC3\x96-O umlaut";
    wheel.Names[6] = "\xC3\x9C-U umlaut";
    wheel.Names[7] = "\xE2\x82\xAC-Euro";
    wheel.Names[8] = "\xF0\x9D\x90\x91-Bold R";
    // Entry n - 4 belongs to filter n, whose name is Names[n - 1]. The names are UTF-8 with first
    // characters of two, three and four bytes: C3 84 decodes to U+00C4, and F0 9D 90 91 to
    // U+1D411.
    const char32_t wide[] = {U'\u00C4', U'\u00C5', U'\u00D6', U'\u00DC', U'\u20AC', U'\U0001D411'};
    for (int32_t n = 4; n <= 9; ++n) {
        EXPECT_EQ(wheel.FilterLetter(n), wide[n - 4]) << n;
        EXPECT_EQ(wheel.FindFilterByLetter(wide[n - 4]), n) << n;
    }
}

TEST_F(FilterWheelControl, CurrentFilterNameForTheHeader)
{
    EXPECT_EQ(wheel.CurrentFilterName(), "") << "not connected";
    ConnectSimulator();
    EXPECT_EQ(wheel.CurrentFilterName(), "") << "no filter known";
    const struct
    {
        // The header gets the name in upper case, cut at the first space after the first
        // character: "h alpha 7nm" becomes "H". A leading space does not cut, so " blank" keeps
        // all its letters.
        std::string Name, Header;
    } cases[] = {{"R-Red", "R-RED"}, {"h alpha 7nm", "H"}, {" blank", " BLANK"}, {"Lum", "LUM"}};
    for (const auto& c : cases) {
        // Names[4] is the name of filter 5. It changes before each move, and the header text
        // follows even when the wheel already stands at 5.
        wheel.Names[4] = c.Name;
        wheel.GotoFilter(5);
        EXPECT_EQ(wheel.CurrentFilterName(), c.Header) << c.Name;
    }
}

TEST_F(FilterWheelControl, ConnectTellsTheWindowTheListenerAndTheBus)
{
    wheel.FiltersUsed = 7;
    wheel.Model = FilterWheelModelSimulator;
    // The window counts ports from 0 and the options from 1, so index 4 is stored as port 5.
    wheel.PortIndex = 4;
    wheel.AscomChooser = false;
    EXPECT_EQ(wheel.FilterCount(), 0);
    ASSERT_TRUE(wheel.Connect(true));
    EXPECT_TRUE(wheel.IsConnected());
    EXPECT_EQ(wheel.FilterCount(), 7);
    EXPECT_EQ(wheel.KnownFilter, 0);
    EXPECT_EQ(rows, (std::vector<int32_t>{7}));
    EXPECT_EQ(listener, (std::vector<int32_t>{0}));
    // Code 64 announces a connection, with the number of filters as the second value; code 65 with
    // 0 announces the disconnection. Filter numbers end at 12, so neither code can be taken for a
    // move.
    EXPECT_EQ(bus, (TCalls{{64, 7}}));
    EXPECT_EQ(GlobalOptions.FilterWheel.Protocol, FilterWheelModelSimulator);
    EXPECT_EQ(GlobalOptions.FilterWheel.ComPort, 5);
    EXPECT_FALSE(GlobalOptions.FilterWheel.AscomChooser);
    EXPECT_EQ(wheel.Driver()->MoveTime, 5.0) << "the window's move time reaches the driver";
    EXPECT_TRUE(wheel.RowEnabled(7));
    EXPECT_FALSE(wheel.RowEnabled(8));

    Forget();
    wheel.Disconnect();
    EXPECT_FALSE(wheel.IsConnected());
    EXPECT_EQ(wheel.Driver(), nullptr);
    EXPECT_EQ(rows, (std::vector<int32_t>{0}));
    EXPECT_EQ(listener, (std::vector<int32_t>{0}));
    EXPECT_EQ(bus, (TCalls{{65, 0}}));
    // A disconnected wheel has a filter count of 0, which greys even the first row.
    EXPECT_FALSE(wheel.RowEnabled(1));
    const std::string text = log.Text();
    EXPECT_NE(text.find("FILTER_WHEEL  Connected"), std::string::npos) << text;
    EXPECT_NE(text.find("FILTER_WHEEL  Disconnected"), std::string::npos) << text;
}

TEST_F(FilterWheelControl, MovesBroadcastFirstAndSkipTheKnownFilter)
{
    ConnectSimulator();
    wheel.CommandOnSameFilter = false;
    wheel.GotoFilter(2);
    EXPECT_EQ(bus, (TCalls{{2, 0}}));
    EXPECT_EQ(listener, (std::vector<int32_t>{2}));
    EXPECT_EQ(wheel.GetPosition(), 2);
    EXPECT_EQ(wheel.KnownFilter, 2);
    EXPECT_TRUE(wheel.Moved);
    EXPECT_TRUE(wheel.IsMoving());
    EXPECT_NE(log.Text().find("Goto filter: 2"), std::string::npos);

    // The same filter again: told to everyone, not to the wheel.
    clock.SleepMs(6000);
    EXPECT_FALSE(wheel.IsMoving());
    // Cleared by hand so that the checks below show whether the repeated request set it again.
    wheel.Moved = false;
    Forget();
    wheel.GotoFilter(2);
    EXPECT_EQ(bus, (TCalls{{2, 0}}));
    EXPECT_EQ(listener, (std::vector<int32_t>{2}));
    EXPECT_FALSE(wheel.Moved);
    EXPECT_FALSE(wheel.IsMoving());

    // With "Send command on same filter" it goes to the wheel after all.
    wheel.CommandOnSameFilter = true;
    wheel.GotoFilter(2);
    EXPECT_TRUE(wheel.Moved);
    EXPECT_TRUE(wheel.IsMoving());

    // No filter, a letter nobody bears, or no connection: nothing at all.
    Forget();
    wheel.GotoFilter(0);
    EXPECT_FALSE(wheel.GotoFilterLetter('z'));
    EXPECT_TRUE(bus.empty());
    EXPECT_TRUE(listener.empty());
    EXPECT_TRUE(wheel.GotoFilterLetter('c'));
    EXPECT_EQ(wheel.GetPosition(), 4);
    wheel.Disconnect();
    Forget();
    EXPECT_FALSE(wheel.GotoFilterLetter('c'));
    wheel.GotoFilter(3);
    EXPECT_TRUE(bus.empty());
    // Without a connection the position reads 0, although the last move went to filter 4.
    EXPECT_EQ(wheel.GetPosition(), 0);
    EXPECT_FALSE(wheel.IsMoving());
}

TEST_F(FilterWheelControl, GreyedRowsIgnoreTheirButtons)
{
    wheel.FiltersUsed = 5;
    ConnectSimulator();
    wheel.ButtonClick(6);
    wheel.ButtonClick(12);
    EXPECT_TRUE(bus.empty());
    wheel.ButtonClick(5);
    EXPECT_EQ(bus, (TCalls{{5, 0}}));
    // A letter that only a filter beyond the count bears still moves there.
    wheel.GotoFilterLetter('y');
    EXPECT_EQ(wheel.GetPosition(), 9);
}

TEST_F(FilterWheelControl, AFailedMoveLeavesTheFilterUnknown)
{
    SetHidApi(&hid);
    wheel.Model = FilterWheelModelStarlight;
    ASSERT_TRUE(wheel.Connect(false));
    Forget();
    hid.ReadResult = 0;
    wheel.CommandOnSameFilter = false;
    wheel.GotoFilter(3);
    // The listener first hears the requested filter, because the announcement precedes the
    // command, and then the failure code.
    EXPECT_EQ(listener, (std::vector<int32_t>{3, TFilterWheelControl::kMoveFailed}));
    EXPECT_EQ(wheel.KnownFilter, 0);
    EXPECT_EQ(wheel.CurrentFilterName(), "") << "no frame is labelled with a filter that may not be there";
    EXPECT_NE(log.Text().find("Goto filter failed"), std::string::npos);

    // The same request goes to the wheel again.
    hid.ReadResult = 2;
    wheel.GotoFilter(3);
    // Both requests were written although CommandOnSameFilter is off: the failure had reset
    // KnownFilter to 0, so filter 3 did not count as the same filter.
    EXPECT_EQ(hid.Writes, 2);
    EXPECT_EQ(wheel.KnownFilter, 3);
    EXPECT_EQ(wheel.CurrentFilterName(), "B-BLUE");
}

TEST_F(FilterWheelControl, OnlyAscomAndUsbFailuresReachTheListenerAs999)
{
    SerialPortResolver() = [this](int32_t number) { return number == 1 ? device.Path() : std::string(); };
    wheel.Model = FilterWheelModelHomeyer;
    wheel.HomeyerTiming = 0;
    ASSERT_TRUE(wheel.Connect(false));
    Forget();
    // With the wheel connected, its port no longer resolves to a path, so the next move fails.
    // KnownFilter drops to 0, but the listener gets no failure code and no box appears.
    SerialPortResolver() = [](int32_t) { return std::string(); };
    wheel.GotoFilter(2);
    EXPECT_EQ(listener, (std::vector<int32_t>{2}));
    EXPECT_EQ(wheel.KnownFilter, 0);
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(FilterWheelControl, CameraWheelNeedsTheCameraUnlessCtrlIsHeld)
{
    wheel.Model = FilterWheelModelCamera;
    EXPECT_FALSE(wheel.Connect(true));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Filter wheel");
    EXPECT_EQ(ui.Boxes[0].Text, "Camera not connected.\rConnection is required for integrated filter wheel.");
    EXPECT_EQ(GlobalOptions.FilterWheel.Protocol, FilterWheelModelCamera) << "stored before the check";

    // With Ctrl held, or from the program, the camera is asked anyway; it
    // has no wheel.
    ui.Boxes.clear();
    ui.SetKeyDown(vcl::VK_CONTROL, true);
    EXPECT_FALSE(wheel.Connect(true));
    // Ctrl is released first, so that ConnectIfNeeded gets past the camera check because the
    // program asks and not because of the key.
    ui.SetKeyDown(vcl::VK_CONTROL, false);
    wheel.ConnectIfNeeded();
    EXPECT_FALSE(wheel.IsConnected());
    ASSERT_EQ(ui.Boxes.size(), 2u);
    EXPECT_EQ(ui.Boxes[0].Text, "This camera or driver did not detect an integrated filter wheel.");
    EXPECT_EQ(ui.Boxes[1].Text, "This camera or driver did not detect an integrated filter wheel.");
    EXPECT_EQ(wheel.Driver(), nullptr) << "a failed driver is freed";
    EXPECT_EQ(wheel.CameraModelName(), "Controlled by camera driver");

    // A camera that says it is connected passes the check.
    ui.Boxes.clear();
    wheel.CameraConnected = [] { return true; };
    EXPECT_FALSE(wheel.Connect(true));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Text, "This camera or driver did not detect an integrated filter wheel.");
}

TEST_F(FilterWheelControl, EditsReachTheOptionsOnlyOnceTheSettingsAreLoaded)
{
    // Counts how often the name change is reported. A changed name sets NamesChanged, and
    // CheckNamesChanged calls back once and clears it, so its second call in a row does nothing.
    int32_t reloads = 0;
    wheel.OnNamesChanged = [&reloads] { ++reloads; };
    wheel.Names[0] = "L-Luminance";
    wheel.MoveTime = 9.0;
    wheel.NamesEdited();
    wheel.OptionsEdited();
    // The fixture has called LoadSettings, but SettingsLoaded is still false, so the edited name
    // and move time stay in the window and the options keep their defaults.
    EXPECT_EQ(GlobalOptions.FilterWheel.FN1, "R-Red");
    EXPECT_EQ(GlobalOptions.FilterWheel.MoveTime, 5.0);
    EXPECT_FALSE(wheel.NamesChanged);

    wheel.SettingsLoaded = true;
    wheel.NamesEdited();
    wheel.FiltersUsed = 8;
    wheel.HomeyerTiming = 1234;
    wheel.CommandOnSameFilter = false;
    wheel.OptionsEdited();
    const TFilterWheelOptions& options = GlobalOptions.FilterWheel;
    EXPECT_EQ(options.FN1, "L-Luminance");
    EXPECT_EQ(options.FN2, "G-Green");
    EXPECT_EQ(options.MoveTime, 9.0);
    EXPECT_EQ(options.FilterCount, 8);
    EXPECT_EQ(options.HomeyerTiming, 1234);
    EXPECT_FALSE(options.CommandOnSameFilter);
    EXPECT_TRUE(wheel.NamesChanged);
    wheel.CheckNamesChanged();
    wheel.CheckNamesChanged();
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(wheel.NamesChanged);

    // The connect runs the check too, and hands the move time on.
    wheel.NamesEdited();
    ConnectSimulator();
    EXPECT_EQ(reloads, 2);
    wheel.MoveTime = 1.5;
    wheel.OptionsEdited();
    EXPECT_EQ(wheel.Driver()->MoveTime, 1.5);
}

TEST_F(FilterWheelControl, StoredSelectionOutOfRangeIsIgnored)
{
    TFilterWheelOptions options;
    options.Protocol = FilterWheelModelOptec;
    options.ComPort = 3;
    options.FN3 = "Ha";
    wheel.LoadSettings(options);
    EXPECT_EQ(wheel.Model, FilterWheelModelOptec);
    EXPECT_EQ(wheel.PortIndex, 2);
    EXPECT_EQ(wheel.Names[2], "Ha");
    // Values out of range leave the earlier choice standing: protocol 11 keeps the Optec model,
    // and port 0, which would be index -1, keeps index 2. The filter count from the same record is
    // still taken.
    options.Protocol = 11;
    options.ComPort = 0;
    options.FilterCount = 9;
    wheel.LoadSettings(options);
    EXPECT_EQ(wheel.Model, FilterWheelModelOptec);
    EXPECT_EQ(wheel.PortIndex, 2);
    EXPECT_EQ(wheel.FiltersUsed, 9);
    options.ComPort = 25;
    wheel.LoadSettings(options);
    EXPECT_EQ(wheel.PortIndex, 2);
}

TEST_F(FilterWheelControl, OV30FWReachesAnotherProcessOnTheBus)
{
    platform::test::TTempFolder folder;
    platform::TMessageBusEndpoint here;
    platform::TMessageBusEndpoint other;
    ASSERT_TRUE(here.Open(folder.Path()));
    ASSERT_TRUE(other.Open(folder.Path(), "other"));
    // From here on the wheel's messages also leave through this endpoint. The pointer is
    // process-wide and the endpoint is local, so it is taken out again before the function ends.
    platform::SetProcessMessageBus(&here);
    wheel.FiltersUsed = 6;
    ConnectSimulator();
    wheel.GotoFilter(3);
    wheel.Disconnect();
    platform::SetProcessMessageBus(nullptr);
    TCalls got;
    // Delivery takes real time, so the other side is polled until three messages have come or 100
    // rounds of 2 ms have passed. The comparison afterwards also checks their order.
    for (int attempt = 0; attempt < 100 && got.size() < 3; ++attempt) {
        usleep(2000);
        other.ServePending([&](std::string_view name, int32_t w, int32_t l) {
            if (name == "OV30FW") got.emplace_back(w, l);
            return 0;
        });
    }
    EXPECT_EQ(got, (TCalls{{64, 6}, {3, 0}, {65, 0}}));
}

} // namespace filter_wheel_control_test
} // namespace ov
