/*
 * Keeps the filter wheel's settings and connection, and passes filter requests to a driver object
 * that exists from a connect until the disconnect. Settings flow from the stored options into the
 * fields through LoadSettings, and back to the global options through the edit handlers and
 * Connect. A filter request is announced first, then sent to the driver, and its outcome is kept
 * in KnownFilter, from which the current filter's name is taken. A sent command also sets Moved,
 * which the exposure engine's tick clears once IsMoving turns false.
 */
#include "devicewindows/TFilterWheelControl.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/SequenceSteps.h"
#include "devices/TACamera.h"
#include "platform/MessageBus.h"
#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kPortEntries = 24;

// The option fields FN1..FN12 in filter order.
template <class TOptions> auto OptionNames(TOptions& o)
{
    return std::array{&o.FN1, &o.FN2, &o.FN3, &o.FN4,  &o.FN5,  &o.FN6,
                      &o.FN7, &o.FN8, &o.FN9, &o.FN10, &o.FN11, &o.FN12};
}

} // namespace

TFilterWheelControl::TFilterWheelControl()
{
    const TFilterWheelOptions defaults;
    const auto names = OptionNames(defaults);
    for (size_t k = 0; k < names.size(); ++k)
        Names[k] = *names[k];
}

TFilterWheelControl::~TFilterWheelControl() = default;

void TFilterWheelControl::LoadSettings(const TFilterWheelOptions& options)
{
    MoveTime = options.MoveTime;
    CommandOnSameFilter = options.CommandOnSameFilter;
    RotateInSameDirection = options.RotateInSameDirection;
    FirstDevice = options.FirstDevice;
    HomeyerTiming = options.HomeyerTiming;
    FiltersUsed = options.FilterCount;
    const auto names = OptionNames(options);
    for (size_t k = 0; k < names.size(); ++k)
        Names[k] = *names[k];
    // An unknown protocol or a port outside 1 to 24 leaves the present choice standing. The option
    // counts ports from 1 and the index from 0: ComPort 3 becomes PortIndex 2.
    if (options.Protocol >= 0 && options.Protocol < FilterWheelModelCount) Model = options.Protocol;
    if (options.ComPort >= 1 && options.ComPort <= kPortEntries) PortIndex = options.ComPort - 1;
    AscomChooser = options.AscomChooser;
}

void TFilterWheelControl::NamesEdited()
{
    // Until the settings are loaded, Names may still hold the constructor's defaults, which would
    // overwrite the stored names.
    if (!SettingsLoaded) return;
    const auto names = OptionNames(GlobalOptions.FilterWheel);
    for (size_t k = 0; k < names.size(); ++k)
        *names[k] = Names[k];
    NamesChanged = true;
}

void TFilterWheelControl::OptionsEdited()
{
    if (SettingsLoaded) {
        TFilterWheelOptions& options = GlobalOptions.FilterWheel;
        options.FilterCount = FiltersUsed;
        options.MoveTime = MoveTime;
        options.CommandOnSameFilter = CommandOnSameFilter;
        options.RotateInSameDirection = RotateInSameDirection;
        options.FirstDevice = FirstDevice;
        options.HomeyerTiming = HomeyerTiming;
    }
    // A connected driver gets the new move time at once, whether or not the settings were loaded.
    if (driver_ && connected_) driver_->SetMoveTime(MoveTime);
}

void TFilterWheelControl::CheckNamesChanged()
{
    if (!NamesChanged) return;
    // Cleared before the call, so a listener that comes back here does not start a second round.
    NamesChanged = false;
    if (OnNamesChanged) OnNamesChanged();
}

bool TFilterWheelControl::Connect(bool interactive)
{
    if (connected_) return true;
    TFilterWheelOptions& options = GlobalOptions.FilterWheel;
    // The choices are stored before the attempt, so they stay in the options even when connecting
    // fails.
    options.Protocol = Model;
    options.ComPort = PortIndex + 1;
    options.AscomChooser = AscomChooser;
    // Holding Ctrl skips this check, and so does a non-interactive connect; the driver's own
    // Connect then decides.
    if (interactive && !vcl::CtrlPressed() && Model == FilterWheelModelCamera &&
        !(CameraConnected && CameraConnected())) {
        vcl::ShowErrorBox("Filter wheel",
                          "Camera not connected.\rConnection is required for integrated filter wheel.");
        return false;
    }
    driver_ = CreateFilterWheel(Model, Camera);
    if (!driver_) return false;
    driver_->UseChooser = AscomChooser;
    KnownFilter = 0;
    // The driver takes one extra number whose meaning depends on the model: 1 or 0 for FirstDevice
    // with Starlight, the Homeyer timing for the others.
    const int32_t parameter = Model == FilterWheelModelStarlight ? (FirstDevice ? 1 : 0) : HomeyerTiming;
    if (!driver_->Connect(PortIndex + 1, parameter, interactive)) {
        if (Model == FilterWheelModelCamera)
            vcl::ShowErrorBox("Filter wheel",
                              "This camera or driver did not detect an integrated filter wheel.");
        driver_.reset();
        return false;
    }
    KnownFilter = driver_->InitialPosition();
    // Must be set before the calls below: FilterCount returns 0 while disconnected, and
    // OptionsEdited passes the move time only to a connected driver.
    connected_ = true;
    if (OnConnection) OnConnection();
    Recolour(FilterCount());
    Broadcast(kMessageConnected, FiltersUsed);
    CheckNamesChanged();
    OptionsEdited();
    Moved = false;
    LogWrite(LogFilterWheel, "Connected", false);
    return true;
}

void TFilterWheelControl::Disconnect()
{
    if (!connected_) return;
    // Cleared first, so listeners called from here on already see no filters, position 0 and no
    // movement, although the driver is released only later.
    connected_ = false;
    if (OnConnection) OnConnection();
    Recolour(0);
    LogWrite(LogFilterWheel, "Disconnected", false);
    if (driver_) driver_->Disconnect();
    driver_.reset();
    Broadcast(kMessageDisconnected, 0);
}

void TFilterWheelControl::SetupDialog()
{
    if (connected_ && driver_) driver_->SetupDialog();
}

std::string TFilterWheelControl::CameraModelName() const
{
    return Camera ? Camera->WheelName() : std::string(FilterWheelModelNames()[FilterWheelModelCamera]);
}

void TFilterWheelControl::ConnectIfNeeded()
{
    if (!connected_) Connect(false);
}

void TFilterWheelControl::DisconnectIfConnected()
{
    if (connected_) Disconnect();
}

int32_t TFilterWheelControl::FilterCount() const
{
    return connected_ ? FiltersUsed : 0;
}

int32_t TFilterWheelControl::GetPosition() const
{
    return connected_ && driver_ ? driver_->Position() : 0;
}

bool TFilterWheelControl::IsMoving() const
{
    return connected_ && driver_ && driver_->IsMoving();
}

bool TFilterWheelControl::RowEnabled(int32_t n) const
{
    return connected_ && n >= 1 && n <= rowsCount_;
}

void TFilterWheelControl::ButtonClick(int32_t n)
{
    if (RowEnabled(n)) GotoFilter(n);
}

// Returns true also when no command was needed because the wheel already stands on filter n. The
// broadcast and the listener's call happen in that case too.
bool TFilterWheelControl::GotoFilter(int32_t n)
{
    if (!connected_ || n <= 0) return false;
    Broadcast(n, 0);
    Notify(n);
    // The listener may have disconnected the wheel.
    if (!connected_ || !driver_) return false;
    bool sent = true;
    if (CommandOnSameFilter || n != KnownFilter) {
        if (LogEnabled()) LogWrite(LogFilterWheel, "Goto filter: " + std::to_string(n), false);
        sent = driver_->GotoFilter(n, RotateInSameDirection);
        if (!sent) LogWrite(LogFilterWheel, "Goto filter failed", true);
        Moved = true;
    }
    if (!sent && (Model == FilterWheelModelAscom || Model == FilterWheelModelStarlight)) Notify(kMoveFailed);
    // After a failure the filter in place is not known: the same request is
    // sent again, and frames are not labelled with a filter that may be
    // elsewhere.
    KnownFilter = sent ? n : 0;
    return sent;
}

bool TFilterWheelControl::GotoFilterLetter(char32_t letter)
{
    const int32_t n = FindFilterByLetter(letter);
    GotoFilter(n);
    // Judged by KnownFilter, which is 0 after a failed command. A letter without a filter gives
    // -1, which GotoFilter turns down before announcing anything.
    return n > 0 && connected_ && KnownFilter == n;
}

int32_t TFilterWheelControl::FindFilterByLetter(char32_t letter) const
{
    const char32_t wanted = letter >= U'a' && letter <= U'z' ? letter - U'a' + U'A' : letter;
    for (int32_t n = 1; n <= kFilterSlots; ++n)
        if (FilterLetter(n) == wanted) return n;
    return -1;
}

char32_t TFilterWheelControl::FilterLetter(int32_t n) const
{
    if (n <= 0) return U'X';
    const std::string name = FilterName(n);
    return name.empty() ? U'X' : FilterInitial(name);
}

std::string TFilterWheelControl::FilterName(int32_t n) const
{
    // Numbers outside the slots are clamped, so 0 gives the first slot's name.
    return Names[static_cast<size_t>(std::clamp(n, 1, kFilterSlots) - 1)];
}

std::string TFilterWheelControl::CurrentFilterName() const
{
    if (!connected_ || KnownFilter < 1 || KnownFilter > kFilterSlots) return {};
    std::string name = UpperCaseAscii(FilterName(KnownFilter));
    // Only the first word is kept: "Red 2in" gives "RED". A name that starts with a blank stays
    // whole, since cutting there would leave nothing.
    const size_t blank = name.find(' ');
    if (blank != std::string::npos && blank > 0) name.resize(blank);
    return name;
}

void TFilterWheelControl::Recolour(int32_t count)
{
    rowsCount_ = count;
    if (OnRows) OnRows(count);
    // Code 0 is no filter number, as GotoFilter announces only numbers from 1 up.
    Notify(0);
}

void TFilterWheelControl::Broadcast(int32_t wParam, int32_t lParam) const
{
    platform::BroadcastMessage(kMessageName, wParam, lParam);
}

void TFilterWheelControl::Notify(int32_t code) const
{
    if (OnChange) OnChange(code);
}

} // namespace ov
