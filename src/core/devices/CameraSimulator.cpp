/*
 * Builds the function tables through which a driver caller reaches the two simulated cameras. One
 * template supplies plain static functions for both; its Guider flag picks the TSimuCCD record
 * that Sim() returns, and that record holds the state the calls share. Entry points that touch a
 * field take the record's Mutex for just that access, while exposure, cooler, window and read-out
 * calls go to the Sim... functions without holding it. Fill then puts the functions into the
 * caller's table.
 */
#include "devices/CameraSimulator.h"

#include "devices/TCameraInterface.h"
#include "devices/TSimuCCD.h"
#include "vcl/Rounding.h"

#include <mutex>
#include <span>
#include <string>

namespace ov {

namespace {

// Entry points carry no context, so each simulator gets its own set of
// functions over its own record.
template <bool Guider> struct TSimEntries
{
    static TSimuCCD& Sim() { return Guider ? SimuGuider() : SimuCamera(); }

    // The buffer behind a plug-in pointer: the simulator renders only as far
    // as the stamp the caller wrote promises.
    static std::span<uint16_t> Buffer(uint16_t* buffer)
    {
        // A null pointer becomes an empty span, so the read-out functions can tell a missing
        // buffer from a small one.
        if (!buffer) return {};
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        // Negative sizes count as 0, since they would turn into huge values as size_t. The cast
        // comes before the product, so 50000 x 50000 gives 2500000000 instead of overflowing an
        // int.
        const size_t pixels =
            static_cast<size_t>(std::max(sim.WindowWidth, 0)) * std::max(sim.WindowHeight, 0);
        // The length comes from the window and is not measured, so the caller must supply at least
        // width x height 16-bit values, and never fewer than four: a 0 x 480 window still yields a
        // span of 4.
        return {buffer, std::max<size_t>(pixels, 4)};
    }

    // A text handed out stays valid until this thread's next call.
    static const char* Hand(std::string text)
    {
        // Each instantiation has its own string per thread, so a guider text does not overwrite a
        // camera text handed out on the same thread.
        thread_local std::string handed;
        handed = std::move(text);
        return handed.c_str();
    }

    static int32_t Initialize(int32_t)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        // GetOK answers 0 from here until ShowDialog sets the flag again.
        sim.OK = false;
        CamSimResetShift(sim);
        // Only the camera puts the field angle back to zero; initialising the guider leaves its
        // record's angle alone.
        if (!Guider) sim.FieldAngle.store(0.0);
        return 1;
    }
    static int32_t Finalize() { return 1; }
    // No window opens: the call only marks the record as accepted, which is what GetOK reports
    // afterwards.
    static int32_t ShowDialog(int32_t)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        sim.OK = true;
        return 1;
    }
    static int32_t GetOK()
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        return sim.OK ? 1 : 0;
    }
    static int32_t WindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
    {
        return SimWindowMode(Sim(), x, y, width, height, binning);
    }
    static int32_t GetWidth(int32_t)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        return sim.WindowWidth;
    }
    static int32_t GetHeight(int32_t)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        return sim.WindowHeight;
    }
    static int32_t MoveFrame(int32_t code) { return SimMoveFrame(Sim(), code); }
    static int32_t GetFocusModes() { return Guider ? 2 : 3; }
    static const char* GetHint(int32_t mode)
    {
        static constexpr const char* kNames[] = {"1 X 1", "2 X 2", "3 X 3"};
        // The limit follows GetFocusModes, so mode 2 gives "3 X 3" for the camera but null for the
        // guider, and a negative mode gives null for both.
        return mode >= 0 && mode < GetFocusModes() ? kNames[mode] : nullptr;
    }
    static const char* GetTitle() { return Guider ? "Guider Simulator" : "Camera Simulator"; }
    static const char* GetStatistics() { return Hand(SimStatistics(Sim())); }
    static int32_t GetTemperature() { return SimTemperature(Sim()); }
    static int32_t SetTemperature(int32_t milliCelsius, int32_t) { return SimSetCooler(Sim(), milliCelsius); }
    static int32_t StartExposure(int32_t ms, int32_t light) { return SimStartExposure(Sim(), ms, light); }
    static int32_t Exposing() { return SimExposing(Sim()) ? 1 : 0; }
    // There is nothing to prepare or finish around a transfer, so both download steps just report
    // success; the pixels come from ReadImage or SyncExposure.
    static int32_t Download() { return 1; }
    static int32_t EndDownload(uint16_t*) { return 1; }
    // Buffer runs first and has released the mutex by the time SimReadImage starts, so the two
    // never hold it on top of each other.
    static int32_t ReadImage(uint16_t* buffer) { return SimReadImage(Sim(), Buffer(buffer)); }
    static int32_t StopExposure() { return SimStopExposure(Sim()); }
    static int32_t IsColor() { return 0; }
    static int32_t GetFamily()
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        return sim.Family;
    }
    static int32_t SyncExposure(int32_t ms, int32_t light, uint16_t* buffer)
    {
        return SimSyncExposure(Sim(), ms, light, Buffer(buffer));
    }
    static int32_t Secondary(int32_t) { return 1; }
    static int32_t GetGain()
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        // Gain and offset cross this interface as whole thousandths: a stored 1.5 is reported as
        // 1500.
        return RoundClamped(sim.Gain * 1000.0);
    }
    static int32_t GetOffset()
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        return RoundClamped(sim.Offset * 1000.0);
    }
    static int32_t SetGain(int32_t value)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        // Dividing by a floating-point 1000.0 keeps the fraction: 250 stores 0.25, where an
        // integer division would store 0.
        sim.Gain = value / 1000.0;
        return 1;
    }
    static int32_t SetOffset(int32_t value)
    {
        TSimuCCD& sim = Sim();
        std::lock_guard lock(sim.Mutex);
        sim.Offset = value / 1000.0;
        return 1;
    }
    // The result is pointer-sized because code 1 returns the address of a text as a number. The
    // text is a literal, so the address stays valid for the whole run. Code 12 answers 0 and other
    // codes 1; the second argument is ignored.
    static intptr_t Telescope(int32_t code, int32_t)
    {
        static constexpr const char* kRelayName = "Guider simulator relays";
        if (code == 1) return reinterpret_cast<intptr_t>(kRelayName);
        return code == 12 ? 0 : 1;
    }

    static void Fill(TCameraEntryPoints& table)
    {
        // Starting from a fresh table clears whatever another driver left in it, so slots not
        // assigned below hold their defaults.
        table = TCameraEntryPoints{};
        table.Initialize = Initialize;
        table.Finalize = Finalize;
        table.ShowDialog = ShowDialog;
        table.GetOK = GetOK;
        table.WindowMode = WindowMode;
        // Main and guide windows share one function, and so do the fast and autoguide exposures
        // below: all of them act on the same record.
        table.GuideWindowMode = WindowMode;
        table.GetWidth = GetWidth;
        table.GetHeight = GetHeight;
        table.MoveFrame = MoveFrame;
        table.GetFocusModes = GetFocusModes;
        table.GetHint = GetHint;
        table.GetTitle = GetTitle;
        table.GetStatistics = GetStatistics;
        table.GetTemperature = GetTemperature;
        table.SetTemperature = SetTemperature;
        table.StartExposure = StartExposure;
        table.Exposing = Exposing;
        table.StartDownload = Download;
        table.EndDownload = EndDownload;
        table.ReadImage = ReadImage;
        table.StopExposure = StopExposure;
        table.IsColor = IsColor;
        table.GetInfo = GetFamily;
        table.FastExposure = SyncExposure;
        table.AutoguideExposure = SyncExposure;
        table.Secondary = Secondary;
        if constexpr (Guider) {
            table.Telescope = Telescope;
        } else {
            table.GetGain = GetGain;
            table.GetOffset = GetOffset;
            table.SetGain = SetGain;
            table.SetOffset = SetOffset;
        }
    }
};

} // namespace

void FillCameraSimulatorTable(TCameraEntryPoints& table)
{
    TSimEntries<false>::Fill(table);
}

void FillGuiderSimulatorTable(TCameraEntryPoints& table)
{
    TSimEntries<true>::Fill(table);
}

} // namespace ov
