// The atlas window's rotator panel: a second outline of the image field,
// turned by the angle the buttons set, and the move that sends that angle to
// the camera rotator.

#include "atlas/fChart.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "atlas/AtlasPanelTimers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalRotator.h"
#include "documents/uAstroDoc.h"
#include "ui/PreconditionBoxes.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

// The first period drives the repeat while a button is held, the second the polling of a rotator
// under way.
constexpr uint32_t kRotationTickMs = 100;
constexpr uint32_t kMoveRotatorTickMs = 500;
constexpr int32_t kRotatorLabelWidth = 48;

// Counts no images when the master list does not exist, so callers need no null check of their
// own.
int32_t OpenImageCount()
{
    return OVMasterImages != nullptr ? OVMasterImages->Count() : 0;
}

} // namespace

// The two turning buttons act on press and release instead of on click, because holding one
// repeats the step. Must run before BuildPlanningPanels measures the label.
void TFormChart::BuildRotatorPanel()
{
    ButRotatorPlus.SetCaption(QStringLiteral("+"));
    ButRotatorMinus.SetCaption(QStringLiteral("-"));
    ButRotaMenu.SetCaption(QStringLiteral("..."));
    LabRota.setText(QStringLiteral("0.0"));
    // Reserves room for longer angles than the initial text: the menu button is placed to the
    // right of the label once, at build time, and does not move when the label grows.
    LabRota.setMinimumWidth(ScaleByDpi(kRotatorLabelWidth));
    for (TSMyButton* b : {&ButRotatorPlus, &ButRotatorMinus}) {
        b->OnMouseDown = [this](vcl::TComponent* sender, vcl::TMouseButton button, vcl::TShiftState shift,
                                int32_t, int32_t) {
            if (button == vcl::mbLeft) ButRotatorPlusMouseDown(sender, shift);
        };
        // The release of any mouse button ends the hold, while only the left one starts it.
        b->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
            ButRotatorPlusMouseUp();
        };
    }
    ButRotaMenu.OnClick = [this](vcl::TComponent* sender) { ButRotaMenuClick(sender); };
    TimerRotation.SetInterval(kRotationTickMs);
    TimerMoveRotator.SetInterval(kMoveRotatorTickMs);
    TimerRotation.OnTimer = [this](vcl::TComponent*) { TimerRotationTimer(); };
    TimerMoveRotator.OnTimer = [this](vcl::TComponent*) { TimerMoveRotatorTimer(); };

    for (vcl::TMenuItem* item :
         {&RotatorAngleImage1, &RotatorAngleNorth1, &RotatorReverse1, &RotatorMove1, &RotatorClose1})
        PMRotator.Items().Add(item);
    RotatorAngleImage1.SetCaption("Angle from image");
    RotatorAngleNorth1.SetCaption("Angle from North");
    RotatorReverse1.SetCaption("Reverse motion");
    RotatorMove1.SetCaption("Move rotator");
    RotatorClose1.SetCaption("Close");
    RotatorAngleImage1.OnClick = [this](vcl::TComponent*) { RotatorAngleImage1Click(); };
    RotatorAngleNorth1.OnClick = [this](vcl::TComponent*) { RotatorAngleNorth1Click(); };
    RotatorReverse1.OnClick = [this](vcl::TComponent*) { RotatorReverse1Click(); };
    RotatorMove1.OnClick = [this](vcl::TComponent*) { RotatorMove1Click(); };
    RotatorClose1.OnClick = [this](vcl::TComponent*) { Rotator1Click(); };
    PMRotator.OnClose = [this] { rotatorMenuClosed_.Start(&ButRotaMenu); };
}

// Opens or closes the panel. Opening needs a field image with astrometry, which the angle commands
// rely on; otherwise a message appears and nothing changes.
void TFormChart::Rotator1Click()
{
    // The image is asked for only to show the panel: closing always works,
    // even after the field's image went away.
    if (!Engine.RotatorVisible) {
        const std::string caption = Translate("Rotator");
        if (Engine.FieldDocument == nullptr) {
            // Images may be open although none of them is the chart's field. In that case the user
            // is asked for a calibration, not for an image.
            if (OpenImageCount() == 0)
                NeedOneImage(caption);
            else
                NeedCalibration(caption);
            return;
        }
        if (!Engine.FieldDocument->HasAstrometry()) {
            NeedCalibration(caption);
            return;
        }
    }
    // Reset on opening and on closing, so the outline starts at zero each time and no old angle
    // survives in the engine.
    Engine.RotatorDelta = 0.0;
    TogglePlanningPanel(Engine.RotatorVisible, Rotator1, PanelRotator);
    UpdateRotatorLabel();
    if (!Engine.RotatorVisible) {
        // A button held while the panel closes (another panel opened, key
        // "I") would go on turning a hidden angle.
        TimerRotation.SetEnabled(false);
        TimerRotation.Tag = 0;
        TimerMoveRotator.SetEnabled(false);
        TimerMoveRotator.Tag = 0;
    }
}

// Redraws even when the panel is hidden, so the turned outline goes away with it. Only the label
// is skipped then. The label shows one decimal, 12.34 as 12.3, while the engine keeps the full
// angle.
void TFormChart::UpdateRotatorLabel()
{
    Redraw();
    if (!Engine.RotatorVisible) return;
    LabRota.setText(QString::fromStdString(vcl::Format("%3.1f", {Engine.RotatorDelta})));
    LabRota.adjustSize();
}

// Serves both the user's press and the repeats from TimerRotationTimer. A running timer marks the
// call as a repeat, so the state has to be read before the timer is started below.
void TFormChart::ButRotatorPlusMouseDown(vcl::TComponent* sender, vcl::TShiftState shift)
{
    const bool repeat = TimerRotation.Running();
    const double step =
        RotatorPressStep(sender == &ButRotatorPlus, repeat, Engine.Chart->Mirror, shift.Contains(vcl::ssCtrl),
                         shift.Contains(vcl::ssShift), TimerRotation.Tag);
    if (!repeat) TimerRotation.SetEnabled(true);
    // The step is subtracted: a step of 1.0 takes the angle from 0.0 to -1.0. The sign for the
    // button and for a mirrored chart is settled in RotatorPressStep.
    Engine.RotatorDelta -= step;
    UpdateRotatorLabel();
}

// Only clears the tag. The timer itself is stopped in TimerRotationTimer, when RotatorHoldTick
// answers Stop.
void TFormChart::ButRotatorPlusMouseUp()
{
    TimerRotation.Tag = 0;
}

void TFormChart::TimerRotationTimer()
{
    // The window's visibility is part of the decision, since a window hidden during a hold may not
    // get the release.
    switch (RotatorHoldTick(TimerRotation.Tag, isVisible())) {
    case TRotatorHoldTick::Stop:
        TimerRotation.SetEnabled(false);
        break;
    case TRotatorHoldTick::Wait:
        break;
    case TRotatorHoldTick::RepeatPlus:
        // The repeats pass an empty shift state, so Ctrl and Shift are seen only at the first
        // press.
        ButRotatorPlusMouseDown(&ButRotatorPlus, {});
        break;
    case TRotatorHoldTick::RepeatMinus:
        ButRotatorPlusMouseDown(&ButRotatorMinus, {});
        break;
    }
}

void TFormChart::ButRotaMenuClick(vcl::TComponent* sender)
{
    // The press that closed the menu must not open it again.
    if (rotatorMenuClosed_.IsQuickRepeat(sender)) return;
    const TAstroDocument* field = Engine.FieldDocument;
    // The field's image is one of the open ones, so taking the angle from another needs at least
    // two.
    RotatorAngleImage1.SetEnabled(field != nullptr && OpenImageCount() > 1);
    RotatorAngleNorth1.SetEnabled(field != nullptr && field->HasAstrometry());
    RotatorMove1.SetEnabled(GlobalRotator() != nullptr);
    // Set from the option at each opening, since the option can change by other ways than this
    // menu.
    RotatorReverse1.SetChecked(GlobalOptions.Rotator.AtlasReverseAngle);
    PopupUnder(PMRotator, ButRotaMenu);
}

void TFormChart::RotatorAngleImage1Click()
{
    if (Engine.FieldDocument != nullptr && OVMasterImages != nullptr) {
        TAstroDocument* other = OVMasterImages->ChooseImage(Engine.FieldDocument, "", "", 0);
        // The choice may pump messages: the field's image may have gone.
        const TAstroDocument* field = Engine.FieldDocument;
        // The angle is the difference of the two north angles: 30 for the chosen image and 10 for
        // the field give 20. If the choice is cancelled or the chosen image has no astrometry, the
        // angle stays as it was.
        if (other != nullptr && field != nullptr && other->HasAstrometry())
            Engine.RotatorDelta = other->Image->NorthAngle() - field->Image->NorthAngle();
    }
    UpdateRotatorLabel();
}

void TFormChart::RotatorAngleNorth1Click()
{
    if (Engine.FieldDocument == nullptr) return;
    // Cancels the field's own north angle: an image at 12.5 gets -12.5, the same as choosing
    // another image whose north angle is 0.
    Engine.RotatorDelta = -Engine.FieldDocument->Image->NorthAngle();
    UpdateRotatorLabel();
}

// Changes neither the angle nor the outline. The option takes effect when RotatorMove1Click works
// out the degrees to send.
void TFormChart::RotatorReverse1Click()
{
    bool& reverse = GlobalOptions.Rotator.AtlasReverseAngle;
    reverse = !reverse;
    RotatorReverse1.SetChecked(reverse);
}

// The move is relative to the rotator's present position. The connection is checked here because
// the menu enables the item for a rotator that exists but may not be connected.
void TFormChart::RotatorMove1Click()
{
    TGlobalRotator* rotator = GlobalRotator();
    if (rotator == nullptr || !rotator->IsConnected()) {
        vcl::ShowWarningBox(Translate("Rotator"), Translate("Not connected"));
        return;
    }
    rotator->GotoRelative(RotatorMoveDegrees(Engine.RotatorDelta, GlobalOptions.Rotator.AtlasReverseAngle));
    // Set before the timer starts, since each tick hands the tag to RotatorMovePoll.
    TimerMoveRotator.Tag = 1;
    TimerMoveRotator.SetEnabled(true);
    Redraw();
}

void TFormChart::TimerMoveRotatorTimer()
{
    TGlobalRotator* rotator = GlobalRotator();
    // A rotator that has gone away counts as not moving, so the polling does not read a null
    // pointer.
    const bool moving = rotator != nullptr && rotator->IsMoving();
    if (RotatorMovePoll(TimerMoveRotator.Tag, moving)) {
        Engine.RotatorDelta = 0.0;
        TimerMoveRotator.SetEnabled(false);
        // Rotator1Click is a toggle, so without this check a panel already closed would open
        // again. The timer is stopped first, as the move is over either way.
        if (Engine.RotatorVisible) Rotator1Click();
    }
    Redraw();
}

} // namespace ov
