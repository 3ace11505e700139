/*
 * Shows the telescope's target list in its own window and drives a run through it. The runner does
 * the sequencing: a timer calls its Tick, and after each tick or button press ShowRunner copies
 * its status, log, gauge and button states to the controls. The runner reaches the camera,
 * sequence, telescope, focuser and guider through the host methods at the end, which forward to
 * the other windows and answer with a neutral value when a window is absent. Options travel from
 * the controls to GlobalOptions and from there to the runner's settings, so SaveOptions has to run
 * before a start. Mouse and key events of the list arrive through an event filter, which turns
 * them into selection, done marks, drags and menu calls.
 */
#include "devicewindows/fGUITargets.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "atlas/TMinorPlanets.h"
#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TATargetList.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/fGUIAutoguide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUITelescope.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "platform/Clock.h"
#include "ui/ListPainters.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/SystemColors.h"
#include "vcl/TCanvas.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ov {

namespace {

// Height at 96 dpi. The constructor scales it by the logical dpi, so 144 dpi gives 24 * 144 / 96 =
// 36.
constexpr int32_t kTargetsRowHeight = 24;

// A QPointer turns null by itself when the window is destroyed, so the next ShowTargetRunner
// builds a new one instead of using a dead pointer.
QPointer<TFormGUITargets>& TargetsWindowSlot()
{
    static QPointer<TFormGUITargets> form;
    return form;
}

QString TargetsText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The row's colour from the window colour, for either skin.
TColor TargetsRowColor(bool selected, bool focused, bool current, bool running)
{
    // The tints are added on a dark skin and subtracted on a light one, so a marked row always
    // moves away from the window colour. During a run the focused selection gets a weaker tint and
    // an unfocused one none, which leaves the current target as the row that stands out. The
    // current tint is applied on top of any selection tint.
    TColor back = vcl::SysColor(vcl::clWindow);
    const bool dark = IsDarkSkin();
    if (selected && focused) {
        const TColor tint = dark ? (running ? 0x202020 : 0x6A4010) : (running ? 0x060606 : 0x041216);
        back = dark ? ColorAdd(back, tint) : ColorSub(back, tint);
    } else if (selected && !running) {
        back = dark ? ColorAdd(back, 0x302824) : ColorSub(back, 0x060C10);
    }
    if (current) back = dark ? ColorAdd(back, 0x207020) : ColorSub(back, 0x500C50);
    return back;
}

} // namespace

// The list box as the target list refreshes it.
struct TFormGUITargets::TListView final : ITargetListView
{
    // Set by the constructor before the view is handed to the telescope window, because both
    // callbacks use it without a null check. The item count passed in is ignored, since
    // ShowTargets reads the list again.
    TFormGUITargets* Owner = nullptr;
    void SetItemCount(int32_t) override { Owner->ShowTargets(); }
    void Repaint() override { Owner->ShowTargets(); }
};

TFormGUITargets* FormGUITargetsWindow()
{
    return TargetsWindowSlot().data();
}

// One window at most exists at a time. While it lives, later calls only bring it forward, and the
// telescope passed then is not used: the window keeps the one it was built with.
void ShowTargetRunner(TFormGUITelescope& telescope)
{
    if (!TargetsWindowSlot()) TargetsWindowSlot() = new TFormGUITargets(telescope);
    TargetsWindowSlot()->Show();
    TargetsWindowSlot()->raise();
}

// The runner is built from list_ and takes this window as its host, so list_ must stay declared
// ahead of runner_. The order in the body matters too: control limits come before LoadOptions, and
// the window is registered only when it is complete.
TFormGUITargets::TFormGUITargets(TFormGUITelescope& telescope, QWidget* parent)
    : TForm(parent), telescope_(telescope), telescopeAlive_(&telescope), list_(telescope.Engine().TargetList),
      view_(std::make_unique<TListView>()), runner_(std::make_unique<TTargetRunner>(list_, *this))
{
    vcl::TForm::SetCaption("Target list");
    resize(560, 420);
    PageTargets.setGeometry(0, 0, 560, 420);
    PageTargets.addTab(&TSMain, "Main");
    PageTargets.addTab(&TSOptions, "Options");
    PageTargets.addTab(&TSLog, "Log");

    ButStart.SetText("START");
    ButStart.setGeometry(8, 8, 80, 28);
    ButStart.OnClick = [this](vcl::TComponent*) { ButStartClick(); };
    ButStopAsk.SetText("STOP");
    ButStopAsk.setGeometry(96, 8, 80, 28);
    ButStopAsk.OnClick = [this](vcl::TComponent*) { ButStopAskClick(); };
    ButPause.SetText("PAUSE");
    ButPause.setCheckable(true);
    ButPause.setGeometry(184, 8, 80, 28);
    ButPause.OnClick = [this](vcl::TComponent*) { ButPauseClick(); };
    LabPause.SetText("P A U S E D ");
    QFont pauseFont = LabPause.font();
    pauseFont.setPointSize(11);
    LabPause.setFont(pauseFont);
    LabPause.setGeometry(272, 12, 140, 22);
    ButGotoOpen.setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton));
    ButGotoOpen.setToolTip("Open target list");
    ButGotoOpen.setGeometry(420, 8, 40, 28);
    ButGotoOpen.OnClick = [this](vcl::TComponent*) { ButGotoOpenClick(); };
    ButMenu.SetText("Menu");
    ButMenu.setGeometry(464, 8, 76, 28);
    ButMenu.OnClick = [this](vcl::TComponent*) { ButMenuClick(); };

    // The panel is as tall as the button row, and the list starts at y = 44 just below it. Shown
    // and raised, it covers START, STOP and PAUSE until the stop is confirmed or cancelled.
    PanelStop.setGeometry(0, 0, 540, 44);
    PanelStop.setAutoFillBackground(true);
    ButStopOK.SetText("STOP ALL");
    QFont stopFont = ButStopOK.font();
    stopFont.setPointSize(10);
    ButStopOK.setFont(stopFont);
    ButStopOK.setGeometry(8, 8, 100, 28);
    ButStopOK.OnClick = [this](vcl::TComponent*) { ButStopOKClick(true); };
    ButStopCancel.SetText("Cancel");
    ButStopCancel.setGeometry(116, 8, 80, 28);
    ButStopCancel.OnClick = [this](vcl::TComponent*) { ButStopCancelClick(); };
    CBStopExposure.SetText("Stop current exposure");
    CBStopExposure.SetChecked(true);
    CBStopExposure.setGeometry(204, 10, 200, 24);

    LBTargets.setGeometry(8, 44, 536, 280);
    LBTargets.SetStyle(vcl::lbOwnerDrawFixed);
    // Integer arithmetic, so the multiplication has to come before the division by 96. The max
    // keeps a reported dpi of 0 from giving a zero height.
    LBTargets.SetItemHeight(kTargetsRowHeight * std::max(1, logicalDpiY()) / 96);
    LBTargets.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                                  vcl::TOwnerDrawState state) { LBTargetsDrawItem(index, rect, state); };
    // Qt delivers a scroll area's mouse events to its viewport but key presses to the list widget
    // itself, so the filter is needed on both.
    LBTargets.viewport()->installEventFilter(this);
    LBTargets.installEventFilter(this);
    STLog.SetText("Ready");
    STLog.setGeometry(8, 330, 536, 20);
    GaugeSeq.setGeometry(8, 354, 536, 18);
    GaugeSeq.SetMinValue(0);
    GaugeSeq.SetMaxValue(1000);

    CBAutoCenter.SetText("Centering with plate solve");
    CBAutoCenter.setGeometry(8, 8, 300, 24);
    // Only this box stores its state at once. The other options are picked up when the page
    // changes, when the window loses activation, or at START.
    CBAutoCenter.OnClick = [this](vcl::TComponent*) { SaveOptions(); };
    for (const char* item : {"Disabled", "Orvetica autoguide", "PHD autoguide"})
        CBAutoguide.AddItem(item);
    CBAutoguide.setGeometry(8, 40, 200, 24);
    CBAutoguide.OnChange = [this](vcl::TComponent*) { CBAutoguideChange(); };
    const struct
    {
        TNumEdit* edit;
        double min, max, step;
        int32_t x;
    } phdEdits[] = {{&EdGuidePHDPixel, 0.3, 4.0, 0.1, 8},
                    {&EdGuidePHDTime, 1.0, 15.0, 1.0, 76},
                    {&EdGuidePHDTimeOut, 10.0, 120.0, 5.0, 144}};
    // Limits, step and position of the three PHD settle fields come from the table above, 68
    // pixels apart. The limits must be in place before LoadOptions sets the values.
    for (const auto& e : phdEdits) {
        e.edit->MinValue = e.min;
        e.edit->MaxValue = e.max;
        e.edit->Increment = e.step;
        e.edit->setGeometry(e.x, 70, 60, 24);
    }
    LabGuidePHD.SetText(" Settle Pixels, Time, TimeOut");
    LabGuidePHD.setGeometry(212, 72, 220, 20);
    CBGuideSkipOnFail.SetText("Skip target on fail");
    CBGuideSkipOnFail.setGeometry(8, 100, 300, 24);
    CBSkipBelow.SetText("Skip objects below");
    CBSkipBelow.setGeometry(8, 140, 160, 24);
    CBSkipBelow.OnClick = [this](vcl::TComponent*) { CBSkipBelowClick(); };
    EdAltitude.MinValue = -90;
    EdAltitude.MaxValue = 90;
    EdAltitude.Increment = 5;
    EdAltitude.setGeometry(172, 140, 60, 24);
    LabAltitude.SetText("°  ");
    LabAltitude.setGeometry(236, 142, 30, 20);
    CBQueueAscending.SetText("Queue if ascending");
    CBQueueAscending.setGeometry(8, 170, 300, 24);

    MemoLog.setReadOnly(true);
    MemoLog.setGeometry(0, 0, 552, 390);

    // The timer stays off until a run has started. ButStartClick switches it on and ShowRunner
    // switches it off once the runner is no longer running.
    TimerTargets.SetInterval(TTargetRunner::kTickMs);
    TimerTargets.SetEnabled(false);
    TimerTargets.OnTimer = [this](vcl::TComponent*) { TimerTargetsTimer(); };
    // Page changes made while the window is hidden, such as the constructor's own choice of the
    // first page, store nothing. The connection is kept so that the destructor can cut it.
    pageChange_ = QObject::connect(&PageTargets, &QTabWidget::currentChanged, this, [this] {
        if (isVisible()) SaveOptions();
    });

    BuildMenus();
    menuShown_.Invalidate();

    // Also gives the runner its first settings, since LoadOptions ends in SaveOptions.
    LoadOptions();
    PanelStop.hide();
    PanelStop.raise();
    LabPause.hide();
    ButStopAsk.setEnabled(false);
    ButPause.setEnabled(false);
    GaugeSeq.hide();
    PageTargets.setCurrentWidget(&TSMain);

    // From here on changes of the list may call back into ShowTargets, so this comes after the
    // list box and the options are set up.
    view_->Owner = this;
    telescope_.SetSecondTargetView(view_.get());
    SetFormGUITargets(this);
}

TFormGUITargets::~TFormGUITargets()
{
    // The pages' removal as the controls go must not store their options.
    QObject::disconnect(pageChange_);
    // The list's base parts die before its viewport: the filter must not ask
    // the half-destroyed list for it.
    LBTargets.viewport()->removeEventFilter(this);
    LBTargets.removeEventFilter(this);
    // No tick may reach the runner while the members are being torn down.
    TimerTargets.SetEnabled(false);
    // The telescope window may have gone first, so it is touched only while the guard still holds
    // it. Clearing the view matters because view_ is destroyed along with this window.
    if (telescopeAlive_) telescope_.SetSecondTargetView(nullptr);
    // The registration is cleared only when it still names this window, so that another one
    // registered meanwhile is kept.
    if (FormGUITargets() == this) SetFormGUITargets(nullptr);
}

// Fills the controls from the stored options, then refreshes what depends on them and saves. The
// final save writes back any value corrected on the way and copies everything to the runner's
// settings.
void TFormGUITargets::LoadOptions()
{
    const TSequencerOptions& o = GlobalOptions.Sequencer;
    // While this is set SaveOptions returns at once. Otherwise a control's handler firing halfway
    // would store the old contents of the controls not yet filled.
    loading_ = true;
    CBAutoCenter.SetChecked(o.TargetAutoCenter);
    // The box has three entries, so a stored 7 becomes 2 and a stored -1 becomes 0.
    CBAutoguide.SetItemIndex(std::clamp(o.TargetAutoguideIndex, 0, 2));
    EdAltitude.SetValue(o.TargetSkipAltitude);
    CBQueueAscending.SetChecked(o.TargetQueueAscending);
    CBSkipBelow.SetChecked(o.TargetSkipBelow);
    CBGuideSkipOnFail.SetChecked(o.GuideSkipOnFail);
    EdGuidePHDPixel.SetValue(o.GuidePHDPixel);
    EdGuidePHDTime.SetValue(o.GuidePHDTime);
    EdGuidePHDTimeOut.SetValue(o.GuidePHDTimeOut);
    loading_ = false;
    CBAutoguideChange();
    CBSkipBelowClick();
    SaveOptions();
}

// Copies the controls to GlobalOptions and then those values to the runner's settings, so the two
// agree after each call. A new option has to be added in both halves and in LoadOptions.
void TFormGUITargets::SaveOptions()
{
    if (loading_) return;
    TSequencerOptions& o = GlobalOptions.Sequencer;
    o.TargetAutoCenter = CBAutoCenter.Checked();
    // With no entry selected the index is negative, which is stored as 0, the "Disabled" entry.
    o.TargetAutoguideIndex = std::max(0, CBAutoguide.ItemIndex());
    // The altitude is kept in whole degrees: 29.6 in the field is stored as 30.
    o.TargetSkipAltitude = static_cast<int32_t>(std::lround(EdAltitude.Value()));
    o.TargetQueueAscending = CBQueueAscending.Checked();
    o.TargetSkipBelow = CBSkipBelow.Checked();
    o.GuideSkipOnFail = CBGuideSkipOnFail.Checked();
    o.GuidePHDPixel = EdGuidePHDPixel.Value();
    o.GuidePHDTime = EdGuidePHDTime.Value();
    o.GuidePHDTimeOut = EdGuidePHDTimeOut.Value();

    TTargetRunnerSettings& s = runner_->Settings;
    s.AutoCenter = o.TargetAutoCenter;
    s.AutoguideIndex = o.TargetAutoguideIndex;
    s.SkipAltitude = o.TargetSkipAltitude;
    s.QueueAscending = o.TargetQueueAscending;
    s.SkipBelow = o.TargetSkipBelow;
    s.GuideSkipOnFail = o.GuideSkipOnFail;
    s.GuidePHDPixel = o.GuidePHDPixel;
    s.GuidePHDTime = o.GuidePHDTime;
    s.GuidePHDTimeOut = o.GuidePHDTimeOut;
    // The orbit folder has no control here. It is taken from the atlas options at each save, so a
    // change made there reaches the runner with the next save or START.
    s.OrbitDir = GlobalOptions.Atlas.MPCOrbDir;
}

// Index 2 is PHD, the only choice with settle fields. Skipping a target on failure applies to both
// guiders, 1 and 2. Nothing is stored here.
void TFormGUITargets::CBAutoguideChange()
{
    const int32_t index = CBAutoguide.ItemIndex();
    for (QWidget* w :
         std::initializer_list<QWidget*>{&EdGuidePHDPixel, &EdGuidePHDTime, &EdGuidePHDTimeOut, &LabGuidePHD})
        w->setVisible(index == 2);
    CBGuideSkipOnFail.setEnabled(index == 1 || index == 2);
}

// The altitude and the ascending queue have a meaning only while low objects are skipped, so they
// are enabled together with that box.
void TFormGUITargets::CBSkipBelowClick()
{
    const bool on = CBSkipBelow.Checked();
    EdAltitude.setEnabled(on);
    LabAltitude.setEnabled(on);
    CBQueueAscending.setEnabled(on);
}

void TFormGUITargets::ButStartClick()
{
    // The runner works from its settings, not from the controls, so fields edited just before the
    // click must be saved first.
    SaveOptions();
    // A refused start leaves the timer off and the old log in place. ShowRunner then brings out
    // the status and any lines the runner added.
    if (!runner_->Start()) {
        ShowRunner();
        return;
    }
    MemoLog.clear();
    // Lines already in the runner's log count as shown, so the emptied memo receives only those
    // logged from here on. With 12 lines present, index 12 is the first to appear.
    logShown_ = runner_->LogLines().size();
    TimerTargets.SetEnabled(true);
    ShowRunner();
}

// Only asks: the run goes on behind the panel until STOP ALL is pressed.
void TFormGUITargets::ButStopAskClick()
{
    PanelStop.show();
    PanelStop.raise();
}

void TFormGUITargets::ButStopCancelClick()
{
    PanelStop.hide();
}

// The panel is not hidden here. ShowRunner hides it when the runner reports that it has stopped.
void TFormGUITargets::ButStopOKClick(bool fromButton)
{
    runner_->StopAll(fromButton, CBStopExposure.Checked());
    ShowRunner();
}

void TFormGUITargets::ButPauseClick()
{
    // The button is checkable, so its state has already flipped when the click arrives and is the
    // state now wanted. ShowRunner afterwards sets it to what the runner really reports.
    const bool pause = ButPause.isChecked();
    runner_->SetPaused(pause);
    // The camera window takes its pause after the log line is out.
    QThread::msleep(100);
    ShowRunner();
}

// The runner advances first and the controls follow, so the tick that ends a run also switches
// this timer off through ShowRunner.
void TFormGUITargets::TimerTargetsTimer()
{
    runner_->Tick();
    ShowRunner();
}

void TFormGUITargets::ClearRunMarks()
{
    runner_->ClearRunMarks();
}

// Lines go through the runner and not straight into the memo, so they keep their order among the
// run's own lines and logShown_ stays in step.
void TFormGUITargets::Log(const std::string& text, bool indented)
{
    runner_->Log(text, indented);
    ShowRunner();
}

void TFormGUITargets::ShowProgress(const std::string& timeText, int32_t percent, int32_t steps)
{
    runner_->ShowProgress(timeText, percent, steps);
    ShowRunner();
}

// Brings all controls in line with the runner's state. It can be called at any time and is needed
// after anything that may change the runner.
void TFormGUITargets::ShowRunner()
{
    STLog.SetText(TargetsText(runner_->StatusText()));
    const auto& lines = runner_->LogLines();
    // logShown_ counts the lines already copied to the memo. With 40 copied and 43 in the log,
    // indexes 40 to 42 are appended. A log shorter than the count must have been restarted, so
    // copying begins again at 0.
    if (logShown_ > lines.size()) logShown_ = 0;
    for (; logShown_ < lines.size(); ++logShown_)
        MemoLog.appendPlainText(TargetsText(lines[logShown_]));
    GaugeSeq.setVisible(runner_->GaugeVisible());
    GaugeSeq.SetProgress(runner_->GaugePosition());
    const bool running = runner_->Running();
    // The end of a run is noticed here, whether it came from a tick or from STOP ALL.
    if (!running) TimerTargets.SetEnabled(false);
    ButStart.setEnabled(!running);
    ButStopAsk.setEnabled(running);
    ButPause.setEnabled(running);
    ButPause.setChecked(runner_->Paused());
    LabPause.setVisible(runner_->Paused());
    if (!running) PanelStop.hide();
    LBTargets.viewport()->update();
}

// Rebuilds the rows from the list. The selection is kept by row number and not by target: after a
// removal above it, the same number selects the next target. If row 4 was selected and only four
// rows (0 to 3) remain, it is not restored.
void TFormGUITargets::ShowTargets()
{
    const int32_t selected = LBTargets.ItemIndex();
    LBTargets.ClearItems();
    for (int32_t i = 0; i < list_.Count(); ++i)
        LBTargets.AddItem(TargetsText(list_.GetItem(i)->Name));
    if (selected >= 0 && selected < LBTargets.ItemCount()) LBTargets.SetItemIndex(selected);
}

void TFormGUITargets::LBTargetsMouseDown(const QPoint& at, bool right)
{
    // Kept for two later uses: the distance that starts a drag, and the test on release whether
    // the click was meant for the done mark.
    pressAt_ = at;
    // The row under a right press is selected here so that the menu opened on release acts on it.
    // A left press is passed on to the list, which selects by itself.
    if (right) {
        const int32_t row = LBTargets.ItemAtPos({at.x(), at.y()}, true);
        if (row >= 0) LBTargets.SetItemIndex(row);
    }
    ClearRunMarks();
}

void TFormGUITargets::LBTargetsMouseUp(const QPoint& at, bool right, const QPoint& screen)
{
    if (right) {
        PMList.Popup(screen.x(), screen.y());
        return;
    }
    const int32_t row = LBTargets.ItemIndex();
    if (!list_.ValidIndex(row)) return;
    // -999 stands for no current target; it can equal no valid row.
    const int32_t current = list_.Current() ? list_.CurrentIndex() : -999;
    // The toggle is decided from both the press and the release point, the list's width and the
    // current row, so not every click on a row changes its mark.
    if (!TargetDoneToggle(pressAt_.x(), pressAt_.y(), at.x(), at.y(), LBTargets.viewport()->width(), row,
                          current))
        return;
    TATargetItem* item = list_.GetItem(row);
    item->SetDone(!item->IsDone());
    LBTargets.viewport()->update();
}

void TFormGUITargets::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    // Edits still in the fields are stored when the user moves to another window, as most of them
    // have no saving handler of their own.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) SaveOptions();
}

// The selected row is the one being dragged, because ListEvent keeps pointer moves from the list
// while a row is held. The selection follows the target only when the runner accepted the move.
void TFormGUITargets::LBTargetsDragDrop(const QPoint& at)
{
    const int32_t from = LBTargets.ItemIndex();
    const int32_t to = LBTargets.ItemAtPos({at.x(), at.y()}, true);
    if (runner_->MoveTarget(from, to)) LBTargets.SetItemIndex(to);
}

// Handled by the telescope window's own key code, applied to this list box, so both lists react
// alike. Each key press clears the run marks, used or not. True keeps the key from the list box.
bool TFormGUITargets::LBTargetsKeyDown(int32_t key, bool ctrl)
{
    const bool used = telescopeAlive_ && telescope_.TargetListKeyDown(LBTargets, key, ctrl);
    ClearRunMarks();
    return used;
}

bool TFormGUITargets::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == LBTargets.viewport() || watched == &LBTargets) && ListEvent(watched, event)) return true;
    return TForm::eventFilter(watched, event);
}

// The list's mouse and keys; true when the event is used up here.
bool TFormGUITargets::ListEvent(QObject* watched, QEvent* event)
{
    // For the list widget only key presses matter; the mouse is handled on the viewport below.
    if (watched == &LBTargets) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete and the Ctrl moves belong to the list's rows; other keys
        // move the selection as usual.
        return LBTargetsKeyDown(vcl::VirtualKeyOf(*key), key->modifiers().testFlag(Qt::ControlModifier));
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        LBTargetsMouseDown(at, mouse->button() == Qt::RightButton);
        if (mouse->button() == Qt::LeftButton) {
            // Below the last row this is negative, and then no drag can start.
            pressRow_ = LBTargets.ItemAtPos({at.x(), at.y()}, true);
            dragging_ = false;
        }
        // Passed on, so the list still makes its own selection.
        return false;
    case QEvent::MouseMove:
        // A row held down is dragged once the pointer leaves it far enough;
        // the list's own drag selection would move the selection meanwhile.
        if (pressRow_ < 0 || !mouse->buttons().testFlag(Qt::LeftButton)) return false;
        // The distance is the sum of both axes: with a drag distance of 10, moving 6 right and 5
        // down gives 11 and starts the drag. Shorter moves remain a click.
        if (!dragging_ && (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            // Every drop on the list is accepted.
            dragging_ = true;
            LBTargets.viewport()->setCursor(Qt::DragMoveCursor);
        }
        return true;
    case QEvent::MouseButtonRelease: {
        // Read before the drag state is reset below, since it decides between a drop and a click.
        const bool dropped = dragging_ && mouse->button() == Qt::LeftButton;
        if (mouse->button() == Qt::LeftButton) {
            pressRow_ = -1;
            dragging_ = false;
            LBTargets.viewport()->unsetCursor();
        }
        // A drop ends here, so moving a row never toggles its done mark as well.
        if (dropped) {
            LBTargetsDragDrop(at);
            return true;
        }
        LBTargetsMouseUp(at, mouse->button() == Qt::RightButton, mouse->globalPosition().toPoint());
        return false;
    }
    default:
        return false;
    }
}

void TFormGUITargets::LBTargetsDrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    // Everything is painted from the target list; the box's own text is not used. An index the
    // list no longer has draws nothing.
    const TATargetItem* item = list_.GetItem(index);
    if (!item) return;
    vcl::TCanvas& canvas = LBTargets.Canvas();
    const bool selected = (state & vcl::odSelected) != 0;
    const bool focused = (state & vcl::odFocused) != 0;
    const bool current = item == list_.Current();
    // A run counts as active here when the list has a current target; the runner itself is not
    // asked.
    const TColor back = TargetsRowColor(selected, focused, current, list_.Current() != nullptr);
    canvas.Brush.Color = back;
    canvas.FillRect(rect);
    canvas.Font.Color = item->IsDone() ? vcl::clGrayText : vcl::clWindowText;
    const double width = LBTargets.viewport()->width() - 2;
    // Column edges as fractions of the width: status, name, sequence, coordinates. At a width of
    // 1000 they fall at 0, 62, 475, 705 and 1000. Neighbouring cells round the same edge, so no
    // gap opens between them.
    static constexpr double kCellEdges[] = {0.0, 0.062, 0.475, 0.705, 1.0};
    const QString cells[] = {
        TargetsText(item->Name),
        TargetsText(item->SequenceName.empty() ? std::string("< Current >") : item->SequenceName),
        TargetsText(TargetCoordText(item->RA, item->Dec, item->IsDynamic()))};
    auto cellRect = [&](size_t i) {
        TRect cell = rect;
        cell.Left = rect.Left + static_cast<int32_t>(std::lrint(width * kCellEdges[i]));
        cell.Right =
            std::min(rect.Left + static_cast<int32_t>(std::lrint(width * kCellEdges[i + 1])), rect.Right);
        return cell;
    };
    DrawStatusCell(*item, cellRect(0));
    // Cell 0 is the status mark, so text i goes into column i + 1.
    for (size_t i = 0; i < std::size(cells); ++i) {
        canvas.Brush.Color = back;
        DrawListText(cells[i], canvas, cellRect(i + 1));
    }
    canvas.Brush.Color = back;
    // Highlighted rows get a frame; the others get a separator on the last pixel line inside the
    // rectangle, which is Bottom - 1.
    if ((selected && focused) || current) {
        canvas.FrameRect(rect);
    } else {
        canvas.Pen.Color = vcl::clBtnFace;
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Right, rect.Bottom - 1);
    }
    if (focused) {
        canvas.Brush.Color = vcl::SysColor(vcl::clWindow);
        canvas.DrawFocusRect(rect);
    }
}

// Outside a run, with no run marks left, each row shows a box given !IsDone(), so the mark means
// still to do. Done targets keep that box during a run too. Otherwise a finished target gets the
// green tick, and those waiting or under way get dots.
void TFormGUITargets::DrawStatusCell(const TATargetItem& item, const TRect& rect)
{
    vcl::TCanvas& canvas = LBTargets.Canvas();
    const int32_t height = rect.Bottom - rect.Top;
    // The mark takes 0.6 of the row and is centred: a height of 24 gives round(14.4) = 14 and a
    // top margin of (24 - 14) / 2 = 5.
    const int32_t side = static_cast<int32_t>(std::lround(0.6 * height));
    const int32_t x = rect.Left + 5 * std::max(1, logicalDpiX()) / 96;
    const int32_t y = rect.Top + (height - side) / 2;
    if ((list_.Current() == nullptr && !runner_->RunMarksShown()) || item.IsDone())
        CanvasCheckBox(canvas, x, y, x + side, y + side, !item.IsDone(), false);
    else if (item.RunState == TATargetItem::RunFinished)
        CanvasGreenTick(canvas, x, y, x + side, y + side);
    else
        CanvasEllipsisDots(canvas, x + side / 2, y + side / 2);
}

// --- ITargetRunnerHost ---

bool TFormGUITargets::CameraConnected()
{
    // Without a camera window the answer is false, as in the camera queries below, so the runner
    // needs no separate test for a missing window.
    TFormGUIMain* camera = FormGUIMainWindow();
    return camera && camera->MainCamera().CameraOK();
}

bool TFormGUITargets::CameraBusy()
{
    TFormGUIMain* camera = FormGUIMainWindow();
    return camera && camera->MainCamera().IsExposureBusy();
}

bool TFormGUITargets::GuideCameraConnected()
{
    TFormGUIMain* camera = FormGUIMainWindow();
    return camera && camera->GuideCamera().CameraOK();
}

bool TFormGUITargets::AutosaveOn()
{
    TFormGUIMain* camera = FormGUIMainWindow();
    return camera && camera->AutosaveOn();
}

void TFormGUITargets::SetAutosaveName(const std::string& name)
{
    if (TFormGUIMain* camera = FormGUIMainWindow()) camera->EdSeqFile.SetText(TargetsText(name));
}

void TFormGUITargets::ShowSequencer()
{
    if (IFormGUIMain* camera = FormGUIMain()) camera->ShowSequencer();
}

bool TFormGUITargets::StartSequence(std::string& message)
{
    IFormGUIMain* camera = FormGUIMain();
    if (!camera) {
        // The caller gets a reason here as well; with a camera window the message is left to
        // StartSequence.
        message = "Camera not connected";
        return false;
    }
    return camera->StartSequence(message);
}

bool TFormGUITargets::SequenceActive()
{
    IFormGUIMain* camera = FormGUIMain();
    return camera && camera->SequenceActive();
}

void TFormGUITargets::StopSequence(bool abort)
{
    IFormGUIMain* camera = FormGUIMain();
    if (!camera) return;
    if (abort)
        camera->AbortSequence();
    else
        camera->StopSequence(true);
}

void TFormGUITargets::PauseSequence(bool pause)
{
    IFormGUIMain* camera = FormGUIMain();
    if (!camera) return;
    if (pause)
        camera->PauseSequence();
    else
        camera->ResumeSequence();
}

void TFormGUITargets::StartCentering(double raHours, double dec)
{
    if (IFormGUIMain* camera = FormGUIMain()) camera->StartCentering(true, -1.0, -1, raHours, dec);
}

double TFormGUITargets::ExposureProgress()
{
    TFormGUIMain* camera = FormGUIMainWindow();
    return camera ? camera->MainCamera().ExposureProgress() : 0.0;
}

bool TFormGUITargets::LoadSequence(const std::string& path)
{
    TFormGUISeq* seq = FormGUISeq();
    return seq && seq->LoadFromFile(path);
}

bool TFormGUITargets::SequenceEmpty()
{
    TFormGUISeq* seq = FormGUISeq();
    // A missing sequence window counts as empty, unlike the queries below, which answer false:
    // there is nothing that could be run.
    return !seq || seq->IsEmpty();
}

bool TFormGUITargets::SequenceUsesWheel()
{
    TFormGUISeq* seq = FormGUISeq();
    return seq && seq->UsesFilterWheel();
}

bool TFormGUITargets::SequenceUsesFocuser()
{
    TFormGUISeq* seq = FormGUISeq();
    return seq && seq->UsesFocuser();
}

bool TFormGUITargets::WheelConnected()
{
    IFormGUIWheel* wheel = FormGUIWheel();
    return wheel && wheel->IsConnected();
}

bool TFormGUITargets::FocuserConnected()
{
    // Only focuser 1 is asked.
    TGlobalFocuser* focuser = GlobalFocuser(1);
    return focuser && focuser->IsConnected();
}

bool TFormGUITargets::TelescopeConnected()
{
    return telescope_.IsConnected();
}

bool TFormGUITargets::GotoRaDec(double raHours, double dec)
{
    return telescope_.GotoRaDec(raHours, dec);
}

bool TFormGUITargets::ResolveTarget(const std::string& name, double& raHours, double& dec)
{
    return telescope_.Engine().ResolveTarget(name, raHours, dec);
}

bool TFormGUITargets::IsSlewing()
{
    return telescope_.Engine().IsSlewing();
}

void TFormGUITargets::StopGoto()
{
    // Pressing the telescope window's own button runs the same handler as a click by the user.
    telescope_.ButStopGoto.Click();
}

bool TFormGUITargets::AutofocusWindowOpen()
{
    // The ov:: is needed here and in the next two methods. Without it the name would find the
    // member function itself, which would call itself without end.
    return ov::AutofocusWindowOpen();
}

bool TFormGUITargets::CenterWindowOpen()
{
    return ov::CenterWindowOpen();
}

bool TFormGUITargets::AutocenterSucceeded()
{
    return ov::AutocenterSucceeded();
}

bool TFormGUITargets::StartOwnAutoguide()
{
    return OVMasterTool && OVMasterTool->StartAutoguide(true);
}

std::string TFormGUITargets::OwnAutoguideState()
{
    TFormGUIAutoguide* guide = FormGUIAutoguideWindow();
    // Without a guide window the state reads "Stopped", so the runner always gets a text.
    return guide ? guide->Engine().StateText() : std::string("Stopped");
}

void TFormGUITargets::WaitForGuideStar(double deadlineMs)
{
    if (TFormGUIAutoguide* guide = FormGUIAutoguideWindow()) {
        // The deadline is set together with a settle reset, so that settling reached earlier does
        // not count for the new target.
        guide->Engine().PauseDeadline = deadlineMs;
        guide->Engine().SettleState = GuideSettle::Reset;
    }
}

void TFormGUITargets::StopOwnAutoguide()
{
    if (AutoguideWindowOpen())
        if (TFormGUIAutoguide* guide = FormGUIAutoguideWindow()) guide->ButStop.Click();
}

int32_t TFormGUITargets::PHD2Guide(double settlePixels, double settleTime, double timeOut)
{
    // The master tool guides with the sequencer's settle settings, which
    // SaveOptions keeps equal to these.
    (void)settlePixels;
    (void)settleTime;
    (void)timeOut;
    // Without the master tool the result is 0, as in PHD2StopCapture.
    return OVMasterTool ? OVMasterTool->PHD2Guide() : 0;
}

bool TFormGUITargets::PHD2State(bool& stopped)
{
    // Without the master tool this is false and stopped keeps the caller's value, so it may be
    // read only after a true result.
    return OVMasterTool && OVMasterTool->PHD2State(stopped);
}

int32_t TFormGUITargets::PHD2StopCapture()
{
    return OVMasterTool ? OVMasterTool->PHD2StopCapture() : 0;
}

bool TFormGUITargets::OrbitsLoaded()
{
    return !GlobalMinorPlanets.IsEmpty();
}

bool TFormGUITargets::LoadOrbits(const std::string& folder)
{
    // A failed load leaves the telescope window's button as it was. After a successful one it is
    // disabled, because the orbits are then in the shared GlobalMinorPlanets.
    if (!GlobalMinorPlanets.LoadFromFolder(folder)) return false;
    telescope_.ButGotoMPCOrb.setEnabled(false);
    return true;
}

double TFormGUITargets::MsClock()
{
    return platform::MsClock();
}

double TFormGUITargets::JulianDate()
{
    return NowUTCJulian();
}

double TFormGUITargets::LocalTime()
{
    return NowLocal();
}

void TFormGUITargets::ShowWarning(const std::string& caption, const std::string& text)
{
    vcl::ShowWarningBox(caption, text);
}

void TFormGUITargets::SelectCurrentRow()
{
    const int32_t row = list_.CurrentIndex();
    // Checked against the box as well as the list, since the box's rows are rebuilt separately in
    // ShowTargets and may be fewer.
    if (list_.ValidIndex(row) && row < LBTargets.ItemCount()) LBTargets.SetItemIndex(row);
}

// Repaints the existing rows without rebuilding them, enough when only marks or colours changed.
// The telescope window shows the same targets, so its list is repainted too while that window
// lives.
void TFormGUITargets::RepaintList()
{
    LBTargets.viewport()->update();
    if (telescopeAlive_) telescope_.LBTargets.viewport()->update();
}

} // namespace ov
