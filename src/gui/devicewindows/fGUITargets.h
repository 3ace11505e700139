#pragma once

#include "base/TickTimer.h"
#include "devicewindows/IFormGUITargets.h"
#include "devicewindows/TTargetRunner.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TATargetList;
class TFormGUITelescope;

// "Target list": runs an observing night from the telescope window's target
// list. The runner (TTargetRunner) decides; the window shows its list, its
// log and its options and reaches the other windows for it as its host.
class TFormGUITargets : public vcl::TForm, public IFormGUITargets, public ITargetRunnerHost
{
public:
    TFormGUITargets(TFormGUITelescope& telescope, QWidget* parent = nullptr);
    ~TFormGUITargets() override;

    TPageControl PageTargets{this};
    QWidget TSMain;
    QWidget TSOptions;
    QWidget TSLog;

    vcl::TButton ButStart{&TSMain};
    vcl::TButton ButStopAsk{&TSMain};
    vcl::TButton ButPause{&TSMain};
    vcl::TLabel LabPause{&TSMain};
    vcl::TButton ButGotoOpen{&TSMain};
    vcl::TButton ButMenu{&TSMain};
    QWidget PanelStop{&TSMain};
    vcl::TButton ButStopOK{&PanelStop};
    vcl::TButton ButStopCancel{&PanelStop};
    vcl::TCheckBox CBStopExposure{&PanelStop};
    vcl::TListBox LBTargets{&TSMain};
    vcl::TLabel STLog{&TSMain};
    TMyGauge GaugeSeq{&TSMain};

    vcl::TCheckBox CBAutoCenter{&TSOptions};
    vcl::TComboBox CBAutoguide{&TSOptions};
    TNumEdit EdGuidePHDPixel{&TSOptions};
    TNumEdit EdGuidePHDTime{&TSOptions};
    TNumEdit EdGuidePHDTimeOut{&TSOptions};
    vcl::TLabel LabGuidePHD{&TSOptions};
    vcl::TCheckBox CBGuideSkipOnFail{&TSOptions};
    TNumEdit EdAltitude{&TSOptions};
    vcl::TLabel LabAltitude{&TSOptions};
    vcl::TCheckBox CBQueueAscending{&TSOptions};
    vcl::TCheckBox CBSkipBelow{&TSOptions};

    vcl::TMemo MemoLog{&TSLog};
    vcl::TTimer TimerTargets{this};

    // The list's menu.
    vcl::TPopupMenu PMList{this};
    vcl::TMenuItem ChangeSequence1{this};
    vcl::TMenuItem ResetSequence1{this};
    vcl::TMenuItem Delete1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem PasteTarget1{this};
    vcl::TMenuItem SortTargets1{this};
    vcl::TMenuItem Help1{this};
    // The menu under "Menu".
    vcl::TPopupMenu MenuMain{this};
    vcl::TMenuItem ChangeSequence2{this};
    vcl::TMenuItem CopySequence1{this};
    vcl::TMenuItem ResetAllSequences1{this};
    vcl::TMenuItem OpenList1{this};
    vcl::TMenuItem AppendList1{this};
    vcl::TMenuItem SaveList1{this};
    vcl::TMenuItem SortList1{this};
    vcl::TMenuItem Help2{this};

    static constexpr int32_t kHelpContext = 1113;

    TTargetRunner& Runner() { return *runner_; }

    // The Options page from and to the sequencer options (the runner's
    // settings follow the save).
    void LoadOptions();
    void SaveOptions();

    void ButStartClick();
    void ButStopAskClick();
    void ButStopCancelClick();
    void ButStopOKClick(bool fromButton);
    void ButPauseClick();
    void CBAutoguideChange();
    void CBSkipBelowClick();
    void TimerTargetsTimer();
    void LBTargetsMouseDown(const QPoint& at, bool right);
    // The release point in the list's client pixels and on the screen.
    void LBTargetsMouseUp(const QPoint& at, bool right, const QPoint& screen = {});
    // A row dragged in the list: the selected target moves to the row
    // under the drop point.
    void LBTargetsDragDrop(const QPoint& at);
    // The telescope window's list keys, on this list; true when the key
    // was one of them, which the list box must not see.
    bool LBTargetsKeyDown(int32_t key, bool ctrl);

    // The menus (fGUITargetsMenus.cpp).
    void PMListPopup();
    void MenuMainPopup();
    void ButMenuClick();
    void ButGotoOpenClick();
    // "Change sequence" of either menu: the sequence file dialog.
    void ChangeSequenceClick(vcl::TComponent* sender);
    void ResetSequenceClick();
    void CopySequenceClick();
    void ResetAllSequencesClick();
    void DeleteClick();
    void DeleteAllClick();
    void PasteTargetClick();
    void SortTargetsClick();
    void OpenListClick(vcl::TComponent* sender);
    void SaveListClick();
    void StopIfRunning() { runner_->StopIfRunning(); }
    void ClearRunMarks();

    // IFormGUITargets: the camera window's lines and progress.
    void Log(const std::string& text, bool indented) override;
    void ShowProgress(const std::string& timeText, int32_t percent, int32_t steps) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The Options page is stored when the window loses the focus.
    void changeEvent(QEvent* event) override;

private:
    QMetaObject::Connection pageChange_;
    struct TListView;

    void BuildMenus();
    // The menus' items as the selection, the run and, with ReadClipboard,
    // the clipboard allow. The clipboard may be large: only the paste item
    // reads it.
    TTargetMenuState MenuState(bool readClipboard = false) const;
    bool ListEvent(QObject* watched, QEvent* event);

    void LBTargetsDrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state);
    void DrawStatusCell(const TATargetItem& item, const TRect& rect);
    // The runner's status line, log, gauge and buttons on the controls.
    void ShowRunner();
    void ShowTargets();

    // ITargetRunnerHost, for the runner only.
    bool CameraConnected() override;
    bool CameraBusy() override;
    bool GuideCameraConnected() override;
    bool AutosaveOn() override;
    void SetAutosaveName(const std::string& name) override;
    void ShowSequencer() override;
    bool StartSequence(std::string& message) override;
    bool SequenceActive() override;
    void StopSequence(bool abort) override;
    void PauseSequence(bool pause) override;
    void StartCentering(double raHours, double dec) override;
    double ExposureProgress() override;
    bool LoadSequence(const std::string& path) override;
    bool SequenceEmpty() override;
    bool SequenceUsesWheel() override;
    bool SequenceUsesFocuser() override;
    bool WheelConnected() override;
    bool FocuserConnected() override;
    bool TelescopeConnected() override;
    bool GotoRaDec(double raHours, double dec) override;
    bool ResolveTarget(const std::string& name, double& raHours, double& dec) override;
    bool IsSlewing() override;
    void StopGoto() override;
    bool AutofocusWindowOpen() override;
    bool CenterWindowOpen() override;
    bool AutocenterSucceeded() override;
    bool StartOwnAutoguide() override;
    std::string OwnAutoguideState() override;
    void WaitForGuideStar(double deadlineMs) override;
    void StopOwnAutoguide() override;
    int32_t PHD2Guide(double settlePixels, double settleTime, double timeOut) override;
    bool PHD2State(bool& stopped) override;
    int32_t PHD2StopCapture() override;
    bool OrbitsLoaded() override;
    bool LoadOrbits(const std::string& folder) override;
    double MsClock() override;
    double JulianDate() override;
    double LocalTime() override;
    void ShowWarning(const std::string& caption, const std::string& text) override;
    void SelectCurrentRow() override;
    void RepaintList() override;

    TFormGUITelescope& telescope_;
    // The telescope window may go first when the program closes.
    QPointer<TFormGUITelescope> telescopeAlive_;
    TATargetList& list_;
    std::unique_ptr<TListView> view_;
    std::unique_ptr<TTargetRunner> runner_;
    size_t logShown_ = 0;
    QPoint pressAt_;
    // The row under a left press, while the button is down; and whether the
    // pointer has left the press far enough to drag it.
    int32_t pressRow_ = -1;
    bool dragging_ = false;
    TTickTimer menuShown_;
    bool loading_ = false;
};

// The window while it exists.
TFormGUITargets* FormGUITargetsWindow();
// The telescope window's "Create interactive sequence": the window for its
// list, made on first use, shown.
void ShowTargetRunner(TFormGUITelescope& telescope);

} // namespace ov
