// What scripts ask of the camera window besides its buttons' handlers: the
// cameras and their driver lists, the controls they set, the sequence.

#include "devicewindows/fGUIMain.h"

#include "devices/TASequence.h"

namespace ov {

namespace {

QString ScriptControlText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

void TFormGUIMain::ShowWindow()
{
    // A minimized window is restored first, so that a script's request brings back a usable window
    // and not just its taskbar entry.
    if (isMinimized()) showNormal();
    Show();
}

void TFormGUIMain::HideWindow()
{
    hide();
}

TACamera* TFormGUIMain::Camera(bool guide)
{
    return guide ? guideCamera_.get() : mainCamera_.get();
}

std::vector<std::string> TFormGUIMain::DriverNames(bool guide)
{
    // The names keep the list's order, so a position in the result is the index that
    // SelectDriverAndSetup takes and DriverIndex returns.
    const vcl::TComboBox& list = guide ? CBDriversGUD : CBDriversCCD;
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        names.push_back(list.Item(i).toStdString());
    return names;
}

int32_t TFormGUIMain::DriverIndex(bool guide)
{
    return (guide ? CBDriversGUD : CBDriversCCD).ItemIndex();
}

// Selecting the driver comes first because the setup handler is the one the button runs and works
// on the camera window's current choice.
void TFormGUIMain::SelectDriverAndSetup(bool guide, int32_t index)
{
    if (guide) {
        CBDriversGUD.SetItemIndex(index);
        ButSetupGUDClick(nullptr);
    } else {
        CBDriversCCD.SetItemIndex(index);
        ButSetupCCDClick(nullptr);
    }
}

void TFormGUIMain::SetGuideBinningIndex(int32_t index)
{
    CBFocusBin2.SetIndexClamped(index);
}

void TFormGUIMain::SetSubframePercent(double width, double height, double x, double y)
{
    // The four edits are filled before the OK handler runs, so it sees the whole new subframe and
    // not a mix with the former one.
    EdSubW.SetValue(width);
    EdSubH.SetValue(height);
    EdSubX.SetValue(x);
    EdSubY.SetValue(y);
    ButSubOKClick(nullptr);
}

void TFormGUIMain::SetAutoDark(bool on)
{
    // A change of the box runs its click handler.
    CBAutoDark.SetChecked(on);
}

void TFormGUIMain::SetAutosave(bool on)
{
    CBAutosave.SetChecked(on);
}

void TFormGUIMain::SetSequenceFile(const std::string& name, const std::string& folder)
{
    EdSeqFile.SetText(ScriptControlText(name));
    EdSeqDir.SetText(ScriptControlText(folder));
}

TASequence* TFormGUIMain::Sequence()
{
    // The sequence is a member of the engine: callers must not delete it or keep the pointer
    // longer than the engine.
    return &engine_->Sequence;
}

} // namespace ov
