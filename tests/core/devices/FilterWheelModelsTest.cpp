#include "base/options/TOVOptions.h"
#include "core/devices/ScriptedAscomChooser.h"
#include "devices/AscomChooser.h"
#include "devices/FliLibrary.h"
#include "devices/HidApi.h"
#include "devices/TACamera.h"
#include "devices/TAscomFW.h"
#include "devices/TDriverFW.h"
#include "devices/TFLIFW.h"
#include "devices/TSimulatorFW.h"
#include "devices/TStarlightFW.h"
#include "platform/Clock.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/devices/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <typeinfo>

namespace ov {
namespace filter_wheel_models_test {

using test::TFakeAlpacaServer;

// Fresh options, recorded boxes, the virtual clock and the night log.
class FilterWheelModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
    }
    // The global pointers lead to members of this fixture, so they are taken back before those
    // members are destroyed.
    void TearDown() override
    {
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }
    // One "Caption: Text" line for each box in the order shown, so comparing the whole text also
    // proves that no other box appeared.
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : ui.Boxes)
            texts += box.Caption + ": " + box.Text + "\n";
        return texts;
    }

    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{1000};
    test::TDeviceLogCapture log;
};

// The factory must give a wheel for each model from 0 to FilterWheelModelCount - 1, even with a
// null second argument, and null for the numbers just outside that range.
TEST_F(FilterWheelModel, EveryModelHasItsDriver)
{
    const auto& names = FilterWheelModelNames();
    EXPECT_EQ(names[0], "Controlled by camera driver");
    EXPECT_EQ(names[1], "SIMULATOR");
    EXPECT_EQ(names[8], "Starlight-Xpress USB");
    EXPECT_EQ(names[10], "SBIG CFW10 Serial port");
    for (int32_t model = 0; model < FilterWheelModelCount; ++model) {
        const std::unique_ptr<TFilterWheel> wheel = CreateFilterWheel(model, nullptr);
        // Asserted, not expected, because the next lines use the pointer.
        ASSERT_NE(wheel, nullptr) << model;
        EXPECT_EQ(wheel->MoveTime, 3.0);
        EXPECT_TRUE(wheel->UseChooser);
    }
    EXPECT_EQ(CreateFilterWheel(-1, nullptr), nullptr);
    EXPECT_EQ(CreateFilterWheel(FilterWheelModelCount, nullptr), nullptr);
}

TEST_F(FilterWheelModel, SimulatorTakesTheMoveTime)
{
    TSimulatorFW wheel;
    ASSERT_TRUE(wheel.Connect(1, 0, false));
    // Connecting takes 100 ms of the virtual clock, which started at 1000.
    EXPECT_EQ(clock.Ms(), 1100u);
    EXPECT_EQ(wheel.InitialPosition(), 0);
    EXPECT_FALSE(wheel.IsMoving());
    // 1.5 s are 1500 ms: at 1499 the wheel still turns, and one more millisecond ends the move.
    // The position is already the new one while it turns.
    wheel.SetMoveTime(1.5);
    ASSERT_TRUE(wheel.GotoFilter(5, true));
    EXPECT_EQ(wheel.Position(), 5);
    clock.AdvanceMs(1499);
    EXPECT_TRUE(wheel.IsMoving());
    clock.AdvanceMs(1);
    EXPECT_FALSE(wheel.IsMoving());
}

// --- The camera's own wheel, on the fake camera plug-in ---

class CameraWheel : public FilterWheelModel
{
protected:
    // The base SetUp resets the options, so the plug-in folder is set after it.
    void SetUp() override
    {
        FilterWheelModel::SetUp();
        GlobalOptions.ProgramFolder = plugins_.Path() + "/";
        path_ = test::InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_wheel.so");
    }
    // Hands out the calls recorded since it was last asked; a bare Calls() in a test drops those
    // that do not matter there.
    std::string Calls() { return test::TakeFakeCalls(path_); }

    platform::test::TTempFolder plugins_;
    std::string path_;
};

// GotoFilter only queues the move with the camera, and RunQueueInline carries it out on the test's
// own thread. The filter number reaches the plug-in unchanged, 3 as 3, where the ASCOM and FLI
// wheels send one less.
TEST_F(CameraWheel, RelaysCountOpenAndMove)
{
    // Declared before the wheel, which is given its address, so that it is destroyed after it.
    TACamera camera;
    ASSERT_TRUE(camera.Connect("d64_wheel.so", 0, 906, false, false));
    Calls();
    TDriverFW wheel(&camera);
    ASSERT_TRUE(wheel.Connect(0, 0, true));
    EXPECT_EQ(wheel.FilterCount, 5);
    EXPECT_EQ(Calls(), "filterwheel(0,0) filterwheel(2,0)");
    EXPECT_EQ(camera.WheelName(), "Fake wheel ");
    Calls();

    ASSERT_TRUE(wheel.GotoFilter(3, true));
    EXPECT_EQ(wheel.Position(), 3);
    EXPECT_EQ(Calls(), "") << "the move is not waited for";
    camera.RunQueueInline();
    EXPECT_EQ(Calls(), "filterwheel(4,3)");
    EXPECT_TRUE(wheel.IsMoving());
    camera.Disconnect();
}

// Covers a camera that was never connected and no camera at all. The wheel name then falls back to
// the text of model 0.
TEST_F(CameraWheel, ACameraWithoutWheelFails)
{
    TACamera camera;
    TDriverFW wheel(&camera);
    EXPECT_FALSE(wheel.Connect(0, 0, true)) << "no driver: no filters";
    TDriverFW none(nullptr);
    EXPECT_FALSE(none.Connect(0, 0, true));
    EXPECT_EQ(camera.WheelName(), "Controlled by camera driver");
}

// --- ASCOM, on the fake Alpaca server ---

using TWheelChooser = test::TScriptedChooser;

// The scripted chooser keeps its answer and call count in statics, so they are cleared for each
// test.
class AscomWheel : public FilterWheelModel
{
protected:
    void SetUp() override
    {
        FilterWheelModel::SetUp();
        TWheelChooser::Answer.clear();
        TWheelChooser::Calls = 0;
        // Without a value the fake server would refuse reads of Position.
        server.SetValue("Position", "0");
    }
    // The chooser factory is global: left installed, it would offer a chooser to a later test that
    // counts on there being none.
    void TearDown() override
    {
        vcl::TFormFactory<IAscomChooser>::Install(nullptr);
        ReleaseAscomChooser();
        FilterWheelModel::TearDown();
    }
    std::string ProgId() const { return "Alpaca.filterwheel.0@127.0.0.1:" + std::to_string(server.Port()); }
    void InstallChooser(const std::string& answer)
    {
        TWheelChooser::Answer = answer;
        vcl::TFormFactory<IAscomChooser>::Install([] { return std::make_unique<TWheelChooser>(); });
    }

    TFakeAlpacaServer server;
};

// Filters count from 1 here and from 0 on the device: GotoFilter(3) writes Position=2, and reading
// 2 gives 3. The device's -1 becomes 0 by the same step and means turning.
TEST_F(AscomWheel, StoredDriverConnectsAndMovesCountingFromOne)
{
    GlobalOptions.FilterWheel.AscomName = ProgId();
    TAscomFW wheel;
    ASSERT_TRUE(wheel.Connect(0, 0, false));
    EXPECT_EQ(TWheelChooser::Calls, 0);
    EXPECT_EQ(server.Log(), "PUT connected Connected=True\n");
    server.ClearRequests();

    ASSERT_TRUE(wheel.GotoFilter(3, true));
    EXPECT_EQ(server.Log(), "PUT position Position=2\n");
    EXPECT_EQ(wheel.Position(), 3);
    EXPECT_FALSE(wheel.IsMoving());
    server.SetValue("Position", "-1");
    EXPECT_EQ(wheel.Position(), 0) << "-1 while turning";
    EXPECT_TRUE(wheel.IsMoving());
    EXPECT_EQ(wheel.FilterCount, 0) << "not read from the device";

    // The fault meets writes and reads alike, so the move fails and so does each later read.
    // Position is 0 as it is while turning, and only IsMoving tells the two apart.
    server.SetFault("position", TFakeAlpacaServer::TFault::Http500);
    EXPECT_FALSE(wheel.GotoFilter(2, true));
    EXPECT_EQ(wheel.Position(), 0);
    EXPECT_FALSE(wheel.IsMoving()) << "a failed read is not a move";
    EXPECT_NE(log.Text().find("ASCOM exception while setting Position"), std::string::npos);

    server.ClearRequests();
    // Only Position is faulty, so the goodbye on Connected still gets through.
    wheel.Disconnect();
    EXPECT_EQ(server.Log(), "PUT connected Connected=False\n");
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(AscomWheel, TheChooserIsAskedWhenInteractive)
{
    // Differs from the server's own ProgID, so a connection that succeeds proves the chooser's
    // answer was used and not the stored name.
    GlobalOptions.FilterWheel.AscomName = "Alpaca.filterwheel.9@127.0.0.1:1";
    InstallChooser(ProgId());
    TAscomFW wheel;
    ASSERT_TRUE(wheel.Connect(0, 0, true));
    EXPECT_EQ(TWheelChooser::Calls, 1);
    EXPECT_EQ(TWheelChooser::AskedType, "FilterWheel");
    EXPECT_EQ(TWheelChooser::Preselected, "Alpaca.filterwheel.9@127.0.0.1:1");
    EXPECT_EQ(GlobalOptions.FilterWheel.AscomName, ProgId());
    wheel.Disconnect();

    // Chooser off: the stored driver directly; a short one still asks, and
    // without preselection.
    TAscomFW direct;
    // The count stays at 1, since the stored name is long enough to be used without asking.
    direct.UseChooser = false;
    ASSERT_TRUE(direct.Connect(0, 0, true));
    EXPECT_EQ(TWheelChooser::Calls, 1);
    direct.Disconnect();
    // Two characters are too short for a stored driver, so the chooser is asked even in a connect
    // that is not interactive. Its empty answer counts as cancelled.
    GlobalOptions.FilterWheel.AscomName = "ab";
    TWheelChooser::Answer.clear();
    TAscomFW cancelled;
    EXPECT_FALSE(cancelled.Connect(0, 0, false));
    EXPECT_EQ(TWheelChooser::Calls, 2);
    EXPECT_EQ(TWheelChooser::Preselected, "");
    EXPECT_TRUE(ui.Boxes.empty()) << "a cancelled choice says nothing";
}

// Each of the three failures is shown once, by its interactive connect: no chooser, a ProgID no
// driver can be made from, and a refused connection. The connects that are not interactive add no
// box.
TEST_F(AscomWheel, FailuresShowBoxesOnlyWhenInteractive)
{
    // No chooser can be made.
    for (bool interactive : {true, false}) {
        GlobalOptions.FilterWheel.AscomName.clear();
        TAscomFW wheel;
        EXPECT_FALSE(wheel.Connect(0, 0, interactive));
    }
    // A driver that cannot be made, and one that refuses the connection.
    InstallChooser("not a ProgID");
    TAscomFW bad;
    EXPECT_FALSE(bad.Connect(0, 0, true));
    server.SetFault("connected", TFakeAlpacaServer::TFault::ErrorNumber);
    GlobalOptions.FilterWheel.AscomName = ProgId();
    TAscomFW refused;
    EXPECT_FALSE(refused.Connect(0, 0, false));
    // With the chooser on, the interactive connect would get "not a ProgID" from it and never
    // reach the server that refuses.
    refused.UseChooser = false;
    EXPECT_FALSE(refused.Connect(0, 0, true));
    EXPECT_EQ(BoxTexts(), "ASCOM: ASCOM driver not found.\n"
                          "ASCOM: ASCOM filter wheel or driver not found.\n"
                          "ASCOM: Filter wheel not recognized.\n");
    const std::string text = log.Text();
    EXPECT_NE(text.find("ASCOM driver not found"), std::string::npos);
    EXPECT_NE(text.find("ASCOM filter wheel or driver not found"), std::string::npos);
    EXPECT_NE(text.find("ASCOM filter wheel not recognized"), std::string::npos);
    EXPECT_EQ(text.find("ASCOM driver not found."), std::string::npos) << "the log lines lack the dot";
}

// A ProgID of another kind of device is refused before anything is sent to it.
TEST_F(AscomWheel, AMountIsNoWheel)
{
    // The fake server answers for any device type, so an empty request list shows that the type in
    // the ProgID alone decided.
    GlobalOptions.FilterWheel.AscomName = "Alpaca.telescope.0@127.0.0.1:" + std::to_string(server.Port());
    TAscomFW wheel;
    EXPECT_FALSE(wheel.Connect(0, 0, false));
    EXPECT_NE(log.Text().find("ASCOM filter wheel or driver not found"), std::string::npos);
    EXPECT_TRUE(server.Requests().empty());
}

// --- The USB HID wheel, on a fake hidapi ---

class TFakeHidApi final : public IHidApi
{
public:
    bool Loads = true;
    bool Inits = true;
    std::vector<THidDeviceRecord> Devices;
    bool OpenFails = false;
    // What each Read returns, with the buffer left as it is: a positive count for an answer, 0 for
    // a wheel that stays silent until the time-out, -1 for an error.
    int32_t ReadResult = 2;
    std::vector<std::string> Calls;
    // Only lends Open an address that is not null; its value is never read.
    int Device = 42;

    bool Load() override { return Loads; }
    bool Init() override { return Inits; }
    std::vector<THidDeviceRecord> Enumerate() override { return Devices; }
    THandle Open(const std::string& path) override
    {
        Calls.push_back("open " + path);
        return OpenFails ? nullptr : &Device;
    }
    // Bytes are recorded in decimal, so a report of 0, 0x83, 0 reads "write 0 131 0". Each write
    // reports full success.
    int32_t Write(THandle, const uint8_t* data, size_t size) override
    {
        std::string call = "write";
        for (size_t i = 0; i < size; ++i)
            call += " " + std::to_string(data[i]);
        Calls.push_back(call);
        return static_cast<int32_t>(size);
    }
    int32_t Read(THandle, uint8_t*, size_t size, int32_t timeoutMs) override
    {
        Calls.push_back("read " + std::to_string(size) + " within " + std::to_string(timeoutMs));
        return ReadResult;
    }
    void Close(THandle) override { Calls.push_back("close"); }
};

class HidWheel : public FilterWheelModel
{
protected:
    void SetUp() override
    {
        FilterWheelModel::SetUp();
        SetHidApi(&hid);
    }
    // The fake is a member of this fixture, so the global pointer to it is cleared before it goes.
    void TearDown() override
    {
        SetHidApi(nullptr);
        FilterWheelModel::TearDown();
    }
    static THidDeviceRecord Wheel(const std::string& path) { return {path, 0x1278, 0x0920}; }

    TFakeHidApi hid;
};

// The second argument of Connect picks the wheel: 1 takes the first device with matching ids, 0
// the second. The first record carries the ids in its path only and must be passed over.
TEST_F(HidWheel, TheFirstOrTheSecondWheelByTheirIds)
{
    // The ids come from the device's record, not from its path.
    hid.Devices = {{"/dev/hidraw0_1278_0920", 0x046d, 0xc52b}, Wheel("/dev/hidraw1"), Wheel("/dev/hidraw2")};
    TStarlightFW first;
    ASSERT_TRUE(first.Connect(0, 1, false));
    first.Disconnect();
    TStarlightFW second;
    ASSERT_TRUE(second.Connect(0, 0, false));
    second.Disconnect();
    // Only the chosen wheel is opened; the others are not touched.
    EXPECT_EQ(hid.Calls,
              (std::vector<std::string>{"open /dev/hidraw1", "close", "open /dev/hidraw2", "close"}));

    hid.Devices = {Wheel("/dev/hidraw1")};
    TStarlightFW alone;
    EXPECT_FALSE(alone.Connect(0, 0, false)) << "a single wheel with First device off";
    // The box appears although the connect was not interactive, unlike with the ASCOM wheel.
    EXPECT_EQ(BoxTexts(), "SX Filter wheel: Error: Cannot find device: PID/VID 1278 0920\n");
}

// The second argument of GotoFilter shows in the report's middle byte: with false 128 is added, so
// filter 3 goes out as 131, and with true filter 5 stays 5. The wait is the move time and 5 s,
// here 4000 + 5000 = 9000 ms.
TEST_F(HidWheel, MovesWriteTheReportAndWaitBoundedForTheAnswer)
{
    hid.Devices = {Wheel("/dev/hidraw1")};
    TStarlightFW wheel;
    ASSERT_TRUE(wheel.Connect(0, 1, false));
    wheel.SetMoveTime(4.0);
    hid.Calls.clear();
    ASSERT_TRUE(wheel.GotoFilter(3, false));
    EXPECT_EQ(wheel.Position(), 3);
    ASSERT_TRUE(wheel.GotoFilter(5, true));
    EXPECT_EQ(wheel.Position(), 5);
    EXPECT_EQ(hid.Calls, (std::vector<std::string>{"write 0 131 0", "read 3 within 9000", "write 0 5 0",
                                                   "read 3 within 9000"}));
    EXPECT_TRUE(wheel.IsMoving());

    // A silent wheel gives up after the move time and 5 s: a failed move.
    hid.ReadResult = 0;
    EXPECT_FALSE(wheel.GotoFilter(2, false));
    EXPECT_EQ(wheel.Position(), 5);
    EXPECT_EQ(ui.Beeps, 1);
    hid.ReadResult = -1;
    // A negative move time adds nothing: the wait is 5000 ms, not 2000. hidapi takes a negative
    // time-out as an endless wait, which this bound rules out.
    wheel.SetMoveTime(-3.0);
    EXPECT_FALSE(wheel.GotoFilter(2, false));
    EXPECT_EQ(hid.Calls.back(), "read 3 within 5000") << "never an endless wait";
    EXPECT_EQ(ui.Beeps, 2);
}

// The same wheel object fails at three steps in turn: loading the library, starting it, opening
// the device. Each attempt adds its own box, and a later one is not hindered by the one before.
TEST_F(HidWheel, LibraryDeviceAndOpenFailures)
{
    hid.Loads = false;
    TStarlightFW wheel;
    EXPECT_FALSE(wheel.Connect(0, 1, true));
    hid.Loads = true;
    hid.Inits = false;
    EXPECT_FALSE(wheel.Connect(0, 1, true));
    hid.Inits = true;
    hid.Devices = {Wheel("/dev/hidraw7")};
    hid.OpenFails = true;
    EXPECT_FALSE(wheel.Connect(0, 1, true));
    EXPECT_EQ(BoxTexts(), "SX Filter wheel: Error: Cannot find system DLLs\n"
                          "SX Filter wheel: USB Error: Could not attach to PNP\n"
                          "SX Filter wheel: USB Error: Cannot open /dev/hidraw7\n");
    // Without an open device the move is refused.
    EXPECT_FALSE(wheel.GotoFilter(1, true));
}

TEST_F(FilterWheelModel, SystemHidapiFindsNoWheelHere)
{
    // Takes the fixture's fake away, so the driver works with the system's hidapi.
    SetHidApi(nullptr);
    HidApiReplaceLibrary("libhidapi-missing.so.0");
    TStarlightFW missing;
    EXPECT_FALSE(missing.Connect(0, 1, true));
    EXPECT_EQ(BoxTexts(), "SX Filter wheel: Error: Cannot find system DLLs\n");
    ui.Boxes.clear();

    // Also puts the real name back in place of the missing one.
    HidApiReplaceLibrary("libhidapi-hidraw.so.0");
    if (!HidApi().Load()) GTEST_SKIP() << "libhidapi-hidraw0 is not installed";
    TStarlightFW wheel;
    EXPECT_FALSE(wheel.Connect(0, 1, true)) << "no wheel is plugged into the test machine";
    // Asserted first, because the next lines index the list.
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "SX Filter wheel");
    // Both texts are accepted: the library may find no wheel or may fail to start, depending on
    // the machine.
    EXPECT_TRUE(ui.Boxes[0].Text == "Error: Cannot find device: PID/VID 1278 0920" ||
                ui.Boxes[0].Text == "USB Error: Could not attach to PNP")
        << ui.Boxes[0].Text;
}

// --- FLI, on fake vendor libraries and the real one ---

class FliWheel : public FilterWheelModel
{
protected:
    // The device handle is static and shared by the wheel objects, so a wheel left open would
    // carry over into the next test. The replaced library is global too and is put back here.
    void TearDown() override
    {
        EXPECT_EQ(TFLIFW::DeviceHandle(), TFLIFW::kNoDevice) << "every test closes its wheel";
        FliReplaceLibrary(TFliLibrary::kLibraryFile);
        FilterWheelModel::TearDown();
    }
    // The path is kept because the fake's call record is fetched by it.
    void Use(const char* path)
    {
        path_ = path;
        FliReplaceLibrary(path);
    }
    std::string Calls() { return test::TakeFakeCalls(path_); }

    std::string path_;
};

// The name opened is the part of the listed one before the semicolon. Filters count from 1 here
// and from 0 in the library, so GotoFilter(3) calls setpos with 2. The list is freed before the
// device is opened, so the driver needs its own copy of the name.
TEST_F(FliWheel, TheFirstUsbWheelCutAtItsSemicolon)
{
    Use(ORVETICA_TEST_FAKE_FLI);
    TFLIFW wheel;
    ASSERT_TRUE(wheel.Connect(0, 0, true));
    EXPECT_EQ(BoxTexts(), "FLI: FLI filter wheel found: /dev/fliusb0. 5 positions.\n");
    // The mask keeps only the bits that choose the box's icon.
    EXPECT_EQ(ui.Boxes[0].Flags & 0xF0u, 0x40u) << "an information box";
    EXPECT_EQ(wheel.FilterCount, 0) << "shown, not kept";
    EXPECT_EQ(TFLIFW::DeviceHandle(), 7);
    EXPECT_EQ(Calls(), "list(514) freelist open(/dev/fliusb0,514) count(7)");
    ASSERT_TRUE(wheel.GotoFilter(3, true));
    EXPECT_EQ(wheel.Position(), 3);
    EXPECT_EQ(Calls(), "setpos(7,2)");
    wheel.Disconnect();
    EXPECT_EQ(Calls(), "close(7)");
    EXPECT_EQ(TFLIFW::DeviceHandle(), TFLIFW::kNoDevice);
    // After the disconnect a move fails with a box and does not reach the library.
    EXPECT_FALSE(wheel.GotoFilter(2, true));
    EXPECT_EQ(ui.Boxes.back().Text, "Device handle is zero.");
}

// A name without a semicolon is used whole. When the first listing, 514, has no wheel, the driver
// lists again with 515 and opens with that same number; each list is freed, the empty one too.
TEST_F(FliWheel, NamesWithoutSemicolonAndSerialWheels)
{
    Use(ORVETICA_TEST_FAKE_FLI_PLAIN_NAME);
    TFLIFW plain;
    ASSERT_TRUE(plain.Connect(0, 0, true));
    EXPECT_EQ(Calls(), "list(514) freelist open(/dev/fliusb0,514) count(7)");
    plain.Disconnect();

    Use(ORVETICA_TEST_FAKE_FLI_SERIAL_ONLY);
    TFLIFW serial;
    ASSERT_TRUE(serial.Connect(0, 0, true));
    EXPECT_EQ(Calls(), "list(514) freelist list(515) freelist open(/dev/fliusb0,515) count(7)");
    serial.Disconnect();
}

// IsMoving follows the time since the request, not its success, so a caller must go by what
// GotoFilter returns.
TEST_F(FliWheel, ARefusedMoveKeepsThePosition)
{
    Use(ORVETICA_TEST_FAKE_FLI_MOVE_FAILS);
    TFLIFW wheel;
    ASSERT_TRUE(wheel.Connect(0, 0, true));
    ASSERT_TRUE(wheel.GotoFilter(2, true) == false);
    EXPECT_EQ(wheel.Position(), 0);
    EXPECT_TRUE(wheel.IsMoving()) << "the move timer runs all the same";
    wheel.Disconnect();
}

// One function that cannot be found makes the whole library count as missing. The box names the
// usual library file, not the path that was tried.
TEST_F(FliWheel, ALibraryWithoutEveryFunctionIsMissing)
{
    Use(ORVETICA_TEST_FAKE_FLI_NO_FILTER_POS);
    TFLIFW wheel;
    EXPECT_FALSE(wheel.Connect(0, 0, true));
    EXPECT_EQ(BoxTexts(), "FLI: libfli.so.2 not found.\n");
}

TEST_F(FliWheel, TheRealLibraryFindsNoWheelHere)
{
    // Only finds out whether the library is there, and closes it again at once; the driver loads
    // it for itself. No Use() comes before, so the driver takes the usual file.
    void* real = dlopen(TFliLibrary::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (real == nullptr) GTEST_SKIP() << "libfli2 is not installed";
    dlclose(real);
    TFLIFW wheel;
    EXPECT_FALSE(wheel.Connect(0, 0, true));
    EXPECT_EQ(BoxTexts(), "FLI: FLI device not found.\n");
}

} // namespace filter_wheel_models_test
} // namespace ov
