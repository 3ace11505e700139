#pragma once

#include "devices/TFilterWheel.h"
#include "devicewindows/IFormGUIWheel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

class TACamera;
class TFilterWheelOptions;

// The engine of the "Filter wheel" window: it owns the driver of the chosen
// model while connected, keeps the names of the twelve filters, moves the
// wheel and tells the others: "OV30FW" on the message bus (64 + count after
// a connect, 65 after a disconnect, n before a move to filter n) and the
// change listener of the camera window (0: the connection or the filter
// rows changed, n: filter n selected, 999: a move failed on an ASCOM or
// USB HID wheel). The window copies its controls into the public fields
// before it calls an operation and shows what the callbacks report.
//
//   TFilterWheelControl wheel;
//   wheel.LoadSettings(GlobalOptions.FilterWheel);
//   wheel.Model = FilterWheelModelSimulator;
//   if (wheel.Connect(true)) wheel.GotoFilterLetter(U'r');
class TFilterWheelControl final : public IFormGUIWheel
{
public:
    static constexpr int32_t kFilterSlots = 12;
    static constexpr int32_t kMoveFailed = 999;
    static constexpr int32_t kMessageConnected = 64;
    static constexpr int32_t kMessageDisconnected = 65;
    static constexpr std::string_view kMessageName = "OV30FW";

    TFilterWheelControl();
    // Frees a connected driver without telling the device.
    ~TFilterWheelControl() override;
    TFilterWheelControl(const TFilterWheelControl&) = delete;
    TFilterWheelControl& operator=(const TFilterWheelControl&) = delete;

    // --- The window's controls, copied in by the window ---
    int32_t Model = FilterWheelModelSimulator;
    // 0 for "COM 1".
    int32_t PortIndex = 0;
    bool AscomChooser = true;
    // "Filters used".
    int32_t FiltersUsed = 5;
    // "Estimated rotation time", seconds.
    double MoveTime = 5.0;
    bool CommandOnSameFilter = true;
    bool RotateInSameDirection = true;
    bool FirstDevice = true;
    int32_t HomeyerTiming = 500;
    std::array<std::string, kFilterSlots> Names;

    // --- Window state ---
    // The filter last selected through GotoFilter; 0 when unknown.
    int32_t KnownFilter = 0;
    // Set by the camera window once it has shown the window; only then do
    // edits reach the options.
    bool SettingsLoaded = false;
    bool NamesChanged = false;
    // Set by every move command, cleared on connect; the camera window
    // clears it when it has seen the move end.
    bool Moved = false;

    // The main camera, for the camera's own wheel (model 0).
    TACamera* Camera = nullptr;
    // Whether the main camera is connected; none counts as not connected.
    std::function<bool()> CameraConnected;

    // The camera window's change listener.
    std::function<void(int32_t code)> OnChange;
    // The filter rows take the colours of Count filters used (0: all
    // grey); the ASCOM properties button follows IsConnected.
    std::function<void(int32_t count)> OnRows;
    // Connected or disconnected: the window enables Connect or Disconnect.
    std::function<void()> OnConnection;
    // The names were edited: the sequencer reloads its filter names.
    std::function<void()> OnNamesChanged;

    // --- Settings ---
    // The fields above from the options; the selection too, each of model,
    // port and chooser kept when out of range.
    void LoadSettings(const TFilterWheelOptions& options);
    // An edit of a filter name: when the settings are loaded, the twelve
    // names into the options and the names-changed flag.
    void NamesEdited();
    // An edit of the other options: when the settings are loaded, into the
    // options; the move time to a connected driver.
    void OptionsEdited();
    // Closing the window or turning its page: when the names changed, the
    // flag is cleared and OnNamesChanged called.
    void CheckNamesChanged();

    // --- Connection ---
    // Interactive: the user pressed Connect (the camera check, unless Ctrl
    // is held, and the model's boxes). The selection is stored first.
    bool Connect(bool interactive);
    void Disconnect();
    TFilterWheel* Driver() const { return driver_.get(); }
    // The ASCOM driver's own setup, when connected.
    void SetupDialog();
    // Model 0's text: the wheel name the camera reports.
    std::string CameraModelName() const;

    // --- IFormGUIWheel ---
    bool IsConnected() const override { return connected_; }
    void ConnectIfNeeded() override;
    void DisconnectIfConnected() override;
    int32_t FilterCount() const override;
    int32_t GetPosition() const override;
    bool IsMoving() const override;
    bool GotoFilter(int32_t n) override;
    bool GotoFilterLetter(char32_t letter) override;
    int32_t FindFilterByLetter(char32_t letter) const override;
    char32_t FilterLetter(int32_t n) const override;
    std::string FilterName(int32_t n) const override;
    std::string CurrentFilterName() const override;

    // Tells the window to recolour for Count, then the listener 0.
    void Recolour(int32_t count);
    // Filter N's row is within the count of the last recolouring: its
    // button moves the wheel.
    bool RowEnabled(int32_t n) const;
    // A numbered button: GotoFilter(N) when its row is enabled.
    void ButtonClick(int32_t n);

private:
    void Broadcast(int32_t wParam, int32_t lParam) const;
    void Notify(int32_t code) const;

    std::unique_ptr<TFilterWheel> driver_;
    bool connected_ = false;
    int32_t rowsCount_ = 0;
};

} // namespace ov
