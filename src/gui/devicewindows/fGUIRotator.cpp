/*
 * Runs the rotator window: it connects a rotator, shows its angle as figures and on a dial, moves
 * it and syncs it. Fresh angles reach the display through TakeAngle and ShowPosition, whether they
 * come from the timed poll or from the end of a sync. Where AscomReaderOf yields an object for the
 * driver, reads and commands run on a worker, and the end step copies the outcome back once it has
 * checked that the driver is still the current one. Other drivers are called directly and hold the
 * window meanwhile. The layout has to be built before options are loaded and the dial is sized.
 */
#include "devicewindows/fGUIRotator.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalRotator.h"
#include "devices/TRotator.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/Format.h"
#include "vcl/QtUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/TCanvas.h"

#include <QApplication>
#include <QFontMetrics>

namespace ov {

namespace {

constexpr int32_t kRotatorWidth = 290;
constexpr int32_t kRotatorHeight = 300;
constexpr int32_t kRotatorHelpContext = 1302;
constexpr int32_t kDialSide = 96;

// Set near the end of FormCreate and cleared in FormDestroy. It owns nothing, and changeEvent also
// uses it to tell whether the window is ready to be refreshed.
TFormGUIRotator* rotatorWindow = nullptr;

// Shared by the move and the sync field, so both accept the same angles: two turns either way, in
// half-degree steps with one decimal.
void SetupTargetEdit(TNumEdit& edit)
{
    edit.MinValue = -720.0;
    edit.MaxValue = 720.0;
    edit.Increment = 0.5;
    edit.SetDecimals(1);
}

} // namespace

TFormGUIRotator* FormGUIRotator()
{
    return rotatorWindow;
}

TFormGUIRotator::TFormGUIRotator(QWidget* parent) : TFormGUIDevice(parent)
{
    vcl::TForm::SetCaption("Rotator");
}

TFormGUIRotator::~TFormGUIRotator() = default;

void TFormGUIRotator::BuildLayout()
{
    BuildSetupPage("Control", {"SIMULATOR", "ASCOM"}, kRotatorWidth, kRotatorHeight);

    GBPosition.SetText("Current position");
    GBPosition.setGeometry(8, 6, kRotatorWidth - 32, kDialSide + 30);
    LabPos.SetText("000.0");
    // The full-size font is kept apart from the label, because ShowPosition starts from it each
    // time and shrinks only a copy.
    positionFont_ = LabPos.font();
    positionFont_.setPointSize(14);
    positionFont_.setBold(true);
    LabPos.setFont(positionFont_);
    LabPos.setGeometry(12, 24, 90, 28);
    PBRot.setGeometry(110, 20, kDialSide, kDialSide);
    ButSync.SetText("Sync ...");
    ButSync.setGeometry(12, 64, 80, 24);
    // Sync mode shows its group in the place of the position.
    GBSync.SetText("Sync");
    GBSync.setGeometry(GBPosition.geometry());
    GBSync.hide();
    EdSync.setGeometry(12, 22, 70, 22);
    SetupTargetEdit(EdSync);
    RBSoft.setText("Sync software (emulated)");
    RBSoft.setGeometry(90, 18, 160, 20);
    RBSoft.setChecked(true);
    RBHard.setText("Sync hardware (ASCOM 6.5)");
    RBHard.setGeometry(90, 40, 160, 20);
    ButSyncImage.SetText("Read Image");
    ButSyncImage.setGeometry(12, 66, 84, 24);
    ButSyncOK.SetText("OK");
    ButSyncOK.setGeometry(100, 66, 64, 24);
    ButSyncCancel.SetText("Cancel");
    ButSyncCancel.setGeometry(170, 66, 64, 24);

    GBMove.SetText("Move");
    GBMove.setGeometry(8, kDialSide + 42, kRotatorWidth - 32, 80);
    EdPos.setGeometry(12, 22, 70, 22);
    SetupTargetEdit(EdPos);
    EdPos.SetValue(0);
    // The tag is the signed step in degrees that ButP1Click adds, which lets the four buttons
    // share one handler. Columns are 40 pixels apart, so the buttons start at x = 90, 130, 170 and
    // 210.
    const std::tuple<vcl::TButton*, const char*, int32_t> steps[] = {
        {&ButP1, "+1", 1}, {&ButM1, "-1", -1}, {&ButP10, "+10", 10}, {&ButM10, "-10", -10}};
    int32_t column = 0;
    for (const auto& [button, caption, tag] : steps) {
        button->SetText(caption);
        button->Tag = tag;
        button->setGeometry(90 + column * 40, 20, 36, 24);
        ++column;
    }
    ButMove.SetText("Move");
    ButMove.setGeometry(12, 48, 70, 24);
    LabCommand.setGeometry(90, 50, kRotatorWidth - 130, 20);
    // Both start disabled, as no rotator is connected yet. They are among the buttons that
    // DeviceControls lists.
    ButSync.setEnabled(false);
    ButMove.setEnabled(false);

    CBReverse.SetText("Reverse angle");
    CBReverse.setGeometry(8, 46, 150, 22);
    TimerRotator.SetInterval(1400);
    TimerRotator.SetEnabled(false);
}

void TFormGUIRotator::FormCreate()
{
    BuildLayout();
    WirePatternControls();
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ButSync.OnClick = [this](vcl::TComponent*) { ButSyncClick(); };
    ButMove.OnClick = [this](vcl::TComponent*) { ButMoveClick(); };
    for (vcl::TButton* button : {&ButP1, &ButM1, &ButP10, &ButM10})
        button->OnClick = [this, button](vcl::TComponent*) { ButP1Click(*button); };
    EdPos.OnChange = [this](vcl::TComponent*) { EdPosChange(); };
    ButSyncImage.OnClick = [this](vcl::TComponent*) { ButSyncImageClick(); };
    ButSyncOK.OnClick = [this](vcl::TComponent*) { ButSyncOKClick(); };
    ButSyncCancel.OnClick = [this](vcl::TComponent*) { ButSyncCancelClick(); };
    CBReverse.OnClick = [this](vcl::TComponent*) { CBReverseClick(); };
    TimerRotator.OnTimer = [this](vcl::TComponent*) { TimerRotatorTimer(true); };
    // Painting only copies the finished bitmap. The dial itself is drawn in ShowPosition, so a
    // repaint needs no access to the rotator.
    PBRot.OnPaint = [this](vcl::TComponent*) {
        if (dial_.Bitmap) PBRot.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*dial_.Bitmap));
    };

    LoadOptions();
    CBModelChange();
    lastAngle_ = 0;
    PCDevice.SetActivePageIndex(1);
    // The bitmap takes the size of the paint box, which BuildLayout has already set to 96 by 96.
    dial_.SetSize(PBRot.width(), PBRot.height());
    if (GlobalOptions.Camera.RememberWindowsDevices)
        PlaceAt(GlobalOptions.Rotator.WindowX, GlobalOptions.Rotator.WindowY);
    rotatorWindow = this;
    PrepareLook();
}

void TFormGUIRotator::FormShow()
{
    UpdateControls();
}

void TFormGUIRotator::FormDestroy()
{
    // The pointer is cleared only if it still refers to this window, so that closing one instance
    // cannot hide another that has registered since.
    if (rotatorWindow == this) rotatorWindow = nullptr;
}

void TFormGUIRotator::changeEvent(QEvent* event)
{
    TFormGUIDevice::changeEvent(event);
    // The label and dial colours are worked out when they are drawn, so a new palette needs a
    // redraw. The pointer test skips palette events that arrive before FormCreate has registered
    // the window or after FormDestroy.
    if (event->type() == QEvent::PaletteChange && rotatorWindow == this) UpdateControls();
}

void TFormGUIRotator::LoadOptions()
{
    const TRotatorOptions& options = GlobalOptions.Rotator;
    CBReverse.SetChecked(options.ReverseMovement);
    RBHard.setChecked(options.SyncHardware);
    RBSoft.setChecked(!options.SyncHardware);
    LoadModel(false);
}

void TFormGUIRotator::SaveOptions()
{
    GlobalOptions.Rotator.ReverseMovement = CBReverse.Checked();
    GlobalOptions.Rotator.SyncHardware = RBHard.isChecked();
}

TFormGUIRotator::TModelOptions TFormGUIRotator::ModelOptions() const
{
    auto& options = GlobalOptions.Rotator;
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

TGlobalRotator* TFormGUIRotator::Rotator()
{
    return GlobalRotator();
}

TGlobalDevice* TFormGUIRotator::Device()
{
    return Rotator();
}

// Returns false when there is no global rotator. ButConnectClick relies on this: it uses its own
// rotator pointer only after a true result.
bool TFormGUIRotator::ConnectDevice(int32_t model, bool direct)
{
    TGlobalRotator* rotator = Rotator();
    return rotator != nullptr && rotator->Connect(model, direct, false);
}

void TFormGUIRotator::DeviceSetupDialog()
{
    if (TGlobalRotator* rotator = Rotator(); rotator != nullptr && rotator->HasDriver())
        rotator->SetupDialog();
}

std::vector<QWidget*> TFormGUIRotator::DeviceControls()
{
    // Move stays off while a sync is being set up.
    if (!GBSync.isHidden()) return {&ButSync};
    return {&ButSync, &ButMove};
}

void TFormGUIRotator::ButConnectClick()
{
    TGlobalRotator* rotator = Rotator();
    // Ticking the chooser box turns the direct flag off. The reverse setting is sent once the
    // connection stands, and the model and options are saved only then, so a failed attempt leaves
    // the stored choice as it was.
    if (ConnectDevice(CBModel.ItemIndex(), !CBAscomChooser.Checked())) {
        rotator->SetReverse(CBReverse.Checked());
        SaveModel();
        SaveOptions();
    }
    UpdateControls();
}

void TFormGUIRotator::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    const bool connected = DeviceConnected();
    // Forgets a failed read on disconnection, so that the next connection does not open with "no
    // answer" before anything has been asked.
    if (!connected) positionUnknown_ = false;
    ShowPosition(connected);
}

// Ticks of the timer are ignored unless the device page is in front. A call with byTimer false
// skips that test but still needs a connected device.
void TFormGUIRotator::TimerRotatorTimer(bool byTimer)
{
    if (byTimer && PCDevice.currentWidget() != &TSDevice) return;
    if (!DeviceConnected()) return;
    TRotator* driver = Rotator()->Rotator();
    // The reader belongs to one driver. When the driver changes, the poll, the reader and the
    // unknown flag of the previous one are all given up before the new one is asked.
    if (driver != readerOf_) {
        poll_.Drop();
        readerOf_ = driver;
        reader_ = AscomReaderOf<TAscomRotator>(driver);
        positionUnknown_ = false;
    }
    // Without a reader the position is read right here, and an empty result counts as no answer.
    if (!reader_) {
        TakeAngle(Rotator()->ReadPosition());
        return;
    }
    // A rotator that does not answer would hold the window for a time-out
    // at every tick: it is asked on a worker and shown when it answers, as
    // the driver's own read would (its last angle kept, and the failure
    // told, on a failure).
    struct TAnswer
    {
        double Mechanical = 0.0;
        bool Unknown = false;
    };
    // Shared by the worker and the end step, so it outlives this call. It starts with the driver's
    // last mechanical angle, which is what remains if the read fails.
    auto answer = std::make_shared<TAnswer>(TAnswer{driver->LastMechanical, false});
    poll_.Start(
        [reader = reader_, answer](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*reader, stop);
            reader->LastMechanical = answer->Mechanical;
            reader->Position();
            answer->Mechanical = reader->LastMechanical;
            answer->Unknown = reader->PositionUnknown;
        },
        [this, answer, driver] {
            TGlobalRotator* now = Rotator();
            // The rotator may have been changed or removed while the worker waited. The pointer is
            // compared before it is used, and an answer for another driver is dropped.
            if (now == nullptr || now->Rotator() != driver) return;
            driver->LastMechanical = answer->Mechanical;
            driver->PositionUnknown = answer->Unknown;
            TakeAngle(answer->Unknown ? std::nullopt
                                      : std::optional<double>(driver->SkyAngle(answer->Mechanical)));
        });
}

// An empty angle marks the position unknown but keeps lastAngle_. If 120.0 was shown and a read
// fails, the label says "no answer" while the dial is drawn at 120.0 as inactive; the next good
// read clears the mark.
void TFormGUIRotator::TakeAngle(std::optional<double> angle)
{
    positionUnknown_ = !angle;
    if (angle) lastAngle_ = *angle;
    ShowPosition(true);
}

void TFormGUIRotator::ShowPosition(bool connected)
{
    // A read that got no answer is told, never shown as an angle.
    const bool unknown = connected && positionUnknown_;
    const QString text =
        unknown ? QStringLiteral("no answer") : QString::fromStdString(vcl::FormatFloat("000.0", lastAngle_));
    // The words take the figures' place beside the dial: they come smaller
    // until they fit it.
    QFont font = positionFont_;
    // Shrinks one point at a time from 14 and stops at 6, even if the text is still too wide.
    while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > LabPos.contentsRect().width())
        font.setPointSize(font.pointSize() - 1);
    LabPos.setFont(font);
    vcl::SetControlFontColor(LabPos, connected && !unknown ? BlueTextColor() : GrayTextColor());
    LabPos.SetText(text);
    if (dial_.Width > 0) {
        dial_.DrawDialFace(SwapRB(vcl::SysColor(vcl::clBtnFace)), lastAngle_, connected && !unknown);
        PBRot.Invalidate();
    }
}

void TFormGUIRotator::ButP1Click(vcl::TButton& sender)
{
    // The button's tag is added to the target field only; nothing moves until Move is pressed.
    // With 30 in the field, the "-10" button leaves 20.
    EdPos.SetValue(Norm360(EdPos.Value() + sender.Tag));
}

// Sends a command either through a worker (command) or directly (here), depending on whether the
// driver has an ASCOM object to work with. With syncs set, the end step also takes over the offset
// and angle that the command left; a move only reports OK or Error. The direct path leaves
// LabCommand alone.
void TFormGUIRotator::RunCommand(const char* name, bool syncs, std::function<bool(TAscomRotator&)> command,
                                 const std::function<void()>& here)
{
    TGlobalRotator* rotator = Rotator();
    TRotator* driver = rotator != nullptr ? rotator->Rotator() : nullptr;
    std::shared_ptr<TAscomRotator> commander = AscomReaderOf<TAscomRotator>(driver);
    if (!commander) {
        here();
        return;
    }
    // The command is worked out from these values, so the commander must start with the driver's
    // current direction, offset and last angle rather than those of an earlier command.
    commander->Reverse = driver->Reverse;
    commander->SkyOffset = driver->SkyOffset;
    commander->LastMechanical = driver->LastMechanical;
    // A rotator that does not answer would hold the window for a time-out:
    // the command is sent from a worker and its end shown when it answered.
    struct TEnd
    {
        bool Ok = false;
        double SkyOffset = 0.0;
        double LastMechanical = 0.0;
        bool PositionUnknown = false;
    };
    auto end = std::make_shared<TEnd>();
    const std::string shown = name;
    // The worker writes only to the commander and to the shared end record. The driver and the
    // controls are touched in the end step alone.
    const bool started = command_.Start(
        [commander, command = std::move(command), end](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*commander, stop);
            end->Ok = command(*commander);
            end->SkyOffset = commander->SkyOffset;
            end->LastMechanical = commander->LastMechanical;
            end->PositionUnknown = commander->PositionUnknown;
        },
        [this, end, driver, syncs, shown] {
            TGlobalRotator* now = Rotator();
            if (now == nullptr || now->Rotator() != driver) return;
            LabCommand.SetText(QString::fromStdString(shown + (end->Ok ? ": OK" : ": Error")));
            if (!syncs) return;
            driver->SkyOffset = end->SkyOffset;
            driver->LastMechanical = end->LastMechanical;
            driver->PositionUnknown = end->PositionUnknown;
            // A sync whose angle the rotator did not tell shows no angle.
            TakeAngle(end->PositionUnknown ? std::nullopt
                                           : std::optional<double>(driver->SkyAngle(driver->LastMechanical)));
        });
    // The waiting text is shown only while the command is still running, so it cannot cover a
    // result already displayed. If the start was refused, the label keeps its text.
    if (started && command_.Busy()) LabCommand.SetText(QString::fromStdString(shown + " ..."));
}

void TFormGUIRotator::ButMoveClick()
{
    if (!DeviceConnected()) return;
    // Read once and captured by value, so editing the field while the worker runs does not change
    // the move already sent.
    const double target = EdPos.Value();
    TGlobalRotator* rotator = Rotator();
    rotator->CheckConnected();
    rotator->LogGotoAbsolute(target);
    RunCommand(
        "Move", false, [target](TAscomRotator& commander) { return commander.TryMoveAbsolute(target); },
        [rotator, target] { rotator->Rotator()->MoveAbsolute(target); });
}

void TFormGUIRotator::EdPosChange()
{
    // Works one way: a new move target overwrites the sync angle, while editing the sync angle
    // leaves the target alone.
    EdSync.SetValue(EdPos.Value());
}

// Whether GBSync is hidden is the only record of sync mode. DeviceControls tests it to leave Move
// out, and EndSyncMode ends the mode by hiding the group again.
void TFormGUIRotator::ButSyncClick()
{
    EdSync.SetValue(EdPos.Value());
    const TAstroDocument* document = ActiveDocument();
    ButSyncImage.setEnabled(CountImageWindows() > 0 && document != nullptr && document->HasAstrometry());
    GBPosition.hide();
    GBSync.show();
    ButMove.setEnabled(false);
}

void TFormGUIRotator::ButSyncImageClick()
{
    const TAstroDocument* document = ActiveDocument();
    // Tested again because the active document can change after sync mode was opened. The angle
    // only fills the field; it reaches the rotator when OK is pressed.
    if (document != nullptr && document->HasAstrometry())
        EdSync.SetValue(document->Image->NorthAngle());
    else
        ButSyncImage.setEnabled(false);
}

void TFormGUIRotator::ButSyncOKClick()
{
    // The angle and the kind of sync are taken before the command starts, since EndSyncMode closes
    // the group without waiting for the worker. The software kind sets a sky offset, the hardware
    // kind calls the driver's sync.
    const double angle = EdSync.Value();
    const bool soft = RBSoft.isChecked();
    if (TGlobalRotator* rotator = Rotator(); rotator != nullptr && rotator->HasDriver())
        RunCommand(
            "Sync", true,
            [angle, soft](TAscomRotator& commander) {
                return soft ? commander.TrySetSkyOffset(angle) : commander.TrySync(angle);
            },
            [rotator, angle, soft] {
                // Only the direct path gets here. It blocks the window for the command and a
                // further 200 ms, hence the wait cursor, which needs its matching restore because
                // Qt stacks override cursors.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (soft)
                    rotator->SetSkyOffset(angle);
                else
                    rotator->Sync(angle);
                platform::SleepMs(200);
                QApplication::restoreOverrideCursor();
            });
    else if (rotator != nullptr)
        rotator->CheckConnected();
    EndSyncMode();
}

void TFormGUIRotator::ButSyncCancelClick()
{
    EndSyncMode();
}

void TFormGUIRotator::EndSyncMode()
{
    GBPosition.show();
    GBSync.hide();
    // Move was switched off on entering sync mode and comes back only if the rotator is still
    // connected.
    ButMove.setEnabled(DeviceConnected());
}

void TFormGUIRotator::CBReverseClick()
{
    // Without a connection the click sends nothing; ButConnectClick passes the box's state on once
    // a rotator is connected.
    if (DeviceConnected()) Rotator()->SetReverse(CBReverse.Checked());
}

void TFormGUIRotator::ButHelpClick()
{
    ShowHelpContext(kRotatorHelpContext);
}

} // namespace ov
