/*
 * Blinks two open documents by drawing them in turn in the first one's view, one picture per timer
 * tick. The buttons, Ctrl+arrow keys and star alignment only change the offset Dx, Dy; the tick
 * reads it when it next draws the second document, so none of them repaints anything. Closing
 * works the same way: Escape sets a flag and the tick ends the modal loop. Opening the save part
 * freezes the blinking, and the current offset and interval then go into the animated GIF.
 * Position, speed, palette and level choice outlive the window in the shared memory object.
 */
#include "tools/fBlink.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "imagefiles/ImageWriters.h"
#include "tools/BlinkRules.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FileDialogParams.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QWheelEvent>

#include <filesystem>

namespace ov {

namespace {

constexpr int32_t kBlinkHelpContext = 326;
// How long Timer1 stands still after a failed alignment, so that the message in the caption can be
// read.
constexpr int32_t kNoMatchPauseMs = 500;
constexpr int32_t kMainTopGap = 220;

QString QText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The main window as a widget, for placing the window beside it.
QWidget* MainWidget()
{
    // Gives null when there is no main form or it is not a widget, so callers that use the result
    // must test it.
    return dynamic_cast<QWidget*>(ApplicationMainForm());
}

// Makes a button that stays down when clicked and comes up on the next click. The callers pass
// different group numbers, so that pressing one toggle does not release another.
TSMyButton& Toggle(TSMyButton& button, int32_t group)
{
    button.SetGroupIndex(group);
    button.SetAllowAllUp(true);
    return button;
}

} // namespace

// Created on the first call and kept until the program ends, so a later window finds what an
// earlier one stored.
TBlinkMemory& BlinkMemory()
{
    static TBlinkMemory memory;
    return memory;
}

TFormBlink::TFormBlink(TAstroDocument* a, TAstroDocument* b, int32_t dx, int32_t dy)
    : vcl::TForm(MainWidget()), DocumentA(a), DocumentB(b), watchA_(a), watchB_(b)
{
    KeyPreview = true;
    HelpContext = kBlinkHelpContext;
    setFixedWidth(ScaleByDpi(331));
    const int32_t s = ScaleByDpi(24);
    // With s = 24 the buttons start at 4, 31, 58 and so on; the eleventh starts at 274 and ends at
    // 298, inside the width of 331.
    int32_t x = 4;
    for (TSMyButton* button : {&ButLeft, &ButUp, &ButDown, &ButRight, &ButLumM, &ButLumP, &ButPal, &ButAlign,
                               &ButKeep, &ButShowSave, &ButHelp}) {
        button->setGeometry(x, 4, s, s);
        x += s + 3;
    }
    ButLeft.SetIconName("left");
    ButUp.SetIconName("up");
    ButDown.SetIconName("down");
    ButRight.SetIconName("right");
    ButLumP.setToolTip(QText(Translate("Brightness")));
    ButLumM.setToolTip(QText(Translate("Brightness")));
    ButPal.setToolTip(QText(Translate("Negative")));
    Toggle(ButAlign, 2).setToolTip(QText(Translate("Auto alignment")));
    Toggle(ButKeep, 1).setToolTip(QText(Translate("Keep changes")));
    Toggle(ButShowSave, 3).setToolTip(QText(Translate("Save animation")));
    ButHelp.setToolTip(QText(Translate("Help")));
    TBFreq.setRange(0, 20);
    TBFreq.setSingleStep(1);
    TBFreq.setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected below, so this does not reach SetInterval and the timer
    // keeps its first interval.
    TBFreq.setValue(kBlinkTrackDefault);
    TBFreq.setGeometry(4, s + 10, ScaleByDpi(320), s);
    LabLevels.setGeometry(4, 2 * s + 18, ScaleByDpi(90), s);
    for (const std::string_view item : kBlinkLevelItems)
        CBLevels.AddItem(QText(std::string(item)));
    CBLevels.SetItemIndex(0);
    CBLevels.setGeometry(ScaleByDpi(96), 2 * s + 16, ScaleByDpi(70), s);
    CBSaveMarks.SetText(QText(Translate("Orientation marks")));
    CBSaveMarks.setGeometry(ScaleByDpi(172), 2 * s + 16, ScaleByDpi(150), s);
    ButOKSave.SetText(QText(Translate("Save")));
    ButOKSave.setGeometry(ScaleByDpi(96), 3 * s + 22, ScaleByDpi(80), s);
    ButCa.SetText(QText(Translate("Cancel")));
    ButCa.setGeometry(ScaleByDpi(182), 3 * s + 22, ScaleByDpi(80), s);
    Timer1.SetEnabled(false);
    Timer1.SetInterval(kBlinkFirstInterval);
    TimerNoMatch.SetEnabled(false);
    TimerNoMatch.SetInterval(kNoMatchPauseMs);

    // Saving goes through this callable, which reports failure by returning false. The GIF is made
    // from two bitmaps, the offset, the frame time and the level count.
    Writer = [](const vcl::TBitmap* a1, const vcl::TBitmap* b1, const std::string& file, int32_t ms,
                int32_t ox, int32_t oy,
                int32_t levels) { return SaveAnimatedGIF(a1, b1, nullptr, file, ms, ox, oy, 0, 0, levels); };

    // Up raises Dy and right raises Dx, the same signs as the Ctrl+arrow keys in FormKeyDown.
    ButUp.OnClick = [this](vcl::TComponent*) { ++Dy; };
    ButDown.OnClick = [this](vcl::TComponent*) { --Dy; };
    ButLeft.OnClick = [this](vcl::TComponent*) { --Dx; };
    ButRight.OnClick = [this](vcl::TComponent*) { ++Dx; };
    ButLumP.OnClick = [this](vcl::TComponent*) { StepBoth(vcl::VK_NEXT, {}); };
    ButLumM.OnClick = [this](vcl::TComponent*) { StepBoth(vcl::VK_PRIOR, {}); };
    ButPal.OnClick = [this](vcl::TComponent*) { ButPalClick(); };
    ButAlign.OnClick = [this](vcl::TComponent*) { ButAlignClick(); };
    ButShowSave.OnClick = [this](vcl::TComponent*) { ShowSavePart(ButShowSave.Down()); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kBlinkHelpContext); };
    ButOKSave.OnClick = [this](vcl::TComponent*) { ButOKSaveClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) {
        ButShowSave.SetDown(false);
        ShowSavePart(false);
    };
    QObject::connect(&TBFreq, &QSlider::valueChanged, [this](int) { SetInterval(); });
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
    // Fires once per failed alignment: it switches itself off and lets the blinking go on.
    TimerNoMatch.OnTimer = [this](vcl::TComponent*) {
        TimerNoMatch.SetEnabled(false);
        Timer1.SetEnabled(true);
    };
    Dx = dx;
    Dy = dy;
}

void TFormBlink::FormCreate()
{
    LabLevels.SetText(QText("GIF " + Translate("Levels")));
    SetText(QText(Translate("Blink") + " "));
    // The tick flips this before drawing, so the first picture shown is A.
    ShowingA = false;
    ShowSavePart(false);
    PrepareLook();
}

void TFormBlink::SetInterval()
{
    Timer1.SetInterval(static_cast<uint32_t>(BlinkTrackInterval(TBFreq.value())));
}

// Hides or shows the save controls and fits the height to them. The height comes from the geometry
// set in the constructor: down to the Save button when shown, or to just above the levels label
// when hidden.
void TFormBlink::ShowSavePart(bool show)
{
    CBLevels.setVisible(show);
    CBSaveMarks.setVisible(show);
    ButOKSave.setVisible(show);
    ButCa.setVisible(show);
    LabLevels.setVisible(show);
    setFixedHeight(show ? ButOKSave.geometry().bottom() + ScaleByDpi(5) : LabLevels.geometry().top() - 1);
}

void TFormBlink::FormShow()
{
    TBlinkMemory& memory = BlinkMemory();
    // A negative Left selects the default placement, speed and levels; the remembered values are
    // used only from zero upwards.
    if (memory.Left < 0) {
        if (QWidget* main = MainWidget()) {
            const QRect m = main->frameGeometry();
            move(m.left() + (m.width() - width()) / 2, m.top() + kMainTopGap);
        }
        Timer1.SetInterval(kBlinkFirstInterval);
        CBLevels.SetItemIndex(0);
    } else {
        move(memory.Left, memory.Top);
        // Signals are blocked and SetInterval is called by hand, because setValue emits nothing
        // when the remembered speed equals the current one.
        const QSignalBlocker quiet(TBFreq);
        TBFreq.setValue(memory.Speed);
        SetInterval();
        if (memory.Negative) {
            for (TAstroDocument* d : {DocumentA, DocumentB})
                if (d->PaletteKind() != 1) d->SetPalette(1, 0);
        }
        CBLevels.SetItemIndex(memory.Levels);
    }
    CloseRequested = false;
    Timer1.SetEnabled(true);
}

vcl::TModalResult TFormBlink::ShowModal()
{
    // Set only while the modal loop runs. The local object's destructor clears it on every way
    // out, including an exception.
    GlobalOptions.BlinkPartner = dynamic_cast<TMainChild*>(DocumentA->View);
    struct TClearPartner
    {
        ~TClearPartner() { GlobalOptions.BlinkPartner = nullptr; }
    } clear;
    return vcl::TForm::ShowModal();
}

// Stores position and speed; the palette and level choices are stored when they are made. Both
// timers must stop, since TimerNoMatch would otherwise start Timer1 again.
void TFormBlink::FormClose(vcl::TCloseAction&)
{
    Timer1.SetEnabled(false);
    TimerNoMatch.SetEnabled(false);
    BlinkMemory().Left = x();
    BlinkMemory().Top = y();
    BlinkMemory().Speed = TBFreq.value();
}

void TFormBlink::Timer1Timer()
{
    // A document closed by a script or the remote link ends the blink.
    if (!watchA_.StillOpen() || !watchB_.StillOpen()) {
        Timer1.SetEnabled(false);
        SetModalResult(vcl::mrCancel);
        return;
    }
    // No drawing while the save part is open, but a requested close still has to be honoured here.
    if (SavePartShown()) {
        if (CloseRequested) SetModalResult(vcl::mrCancel);
        return;
    }
    const double z = DocumentA->ZoomFactor();
    ShowingA = !ShowingA;
    if (ShowingA) {
        DocumentA->ShowDocumentBitmap(DocumentA, 0, 0);
    } else {
        // Worked out anew for each picture of B, so a changed offset or zoom takes effect without
        // further calls.
        const TPoint p = BlinkSecondOffset(Dx, Dy, DocumentA->Height(), DocumentB->Height(), z);
        DocumentA->ShowDocumentBitmap(DocumentB, p.x, p.y);
    }
    // Rewrites the caption on each drawing tick, which is why a failed alignment has to stop this
    // timer to keep its message visible.
    SetText(QText(BlinkOffsetCaption(Dx, Dy)));
    if (CloseRequested) SetModalResult(vcl::mrCancel);
}

// Sends the same step to both documents, so that their display ranges move together.
void TFormBlink::StepBoth(int32_t key, vcl::TShiftState shift)
{
    DocumentA->StepDisplayRange(key, shift);
    DocumentB->StepDisplayRange(key, shift);
}

// Setting key to 0 marks it as handled. Without Ctrl, arrows and plus or minus go to document A;
// with Ctrl, the arrows shift B instead. Page keys act on both documents in either case.
void TFormBlink::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    using namespace vcl;
    // A vanished document: the next tick closes the window.
    if (!watchA_.StillOpen() || !watchB_.StillOpen()) return;
    const bool ctrl = shift.Contains(ssCtrl);
    if (!ctrl) {
        if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
            DocumentA->SendKey(key, shift);
            key = 0;
            return;
        }
        if (key == VK_ADD || key == VK_SUBTRACT || key == VK_OEM_PLUS || key == VK_OEM_MINUS) {
            // The modifiers are dropped here, so a plus typed with Shift arrives as a plain key.
            DocumentA->SendKey(key, {});
            key = 0;
            return;
        }
    }
    switch (key) {
    case VK_ESCAPE:
        // Not consumed: the next tick closes.
        CloseRequested = true;
        return;
    case VK_PRIOR:
    case VK_NEXT:
        StepBoth(key, shift);
        key = 0;
        return;
    default:
        break;
    }
    if (!ctrl) return;
    switch (key) {
    case VK_LEFT:
        --Dx;
        break;
    case VK_UP:
        ++Dy;
        break;
    case VK_RIGHT:
        ++Dx;
        break;
    case VK_DOWN:
        --Dy;
        break;
    default:
        return;
    }
    key = 0;
}

// Turns a wheel turn into a page key: a vertical delta of 120 gives VK_PRIOR, -120 gives VK_NEXT.
// A held middle button counts as Shift.
int32_t BlinkWheelKey(const QWheelEvent& event, vcl::TShiftState& shift)
{
    shift = vcl::ShiftStateOf(event.modifiers(), event.buttons());
    if (shift.Contains(vcl::ssMiddle)) shift.Include(vcl::ssShift);
    return event.angleDelta().y() > 0 ? vcl::VK_PRIOR : vcl::VK_NEXT;
}

// Goes through FormKeyDown to share its check for closed documents. Accepting the event keeps it
// from passing on to the parent window.
void TFormBlink::wheelEvent(QWheelEvent* event)
{
    vcl::TShiftState shift;
    int32_t key = BlinkWheelKey(*event, shift);
    FormKeyDown(key, shift);
    event->accept();
}

// Document A decides for both: if A has kind 0 and B kind 1, both end up with kind 1, so they
// cannot stay different.
void TFormBlink::ButPalClick()
{
    const bool negative = DocumentA->PaletteKind() == 0;
    for (TAstroDocument* d : {DocumentA, DocumentB})
        d->SetPalette(negative ? 1 : 0, 0);
    BlinkMemory().Negative = negative;
}

void TFormBlink::StartAutoAlign()
{
    // ButAlignClick reads the button state to choose between aligning and resetting, so the button
    // must be down first.
    ButAlign.SetDown(true);
    ButAlignClick();
}

void TFormBlink::ButAlignClick()
{
    // Releasing the button drops the whole offset, including steps made by hand.
    if (!ButAlign.Down()) {
        Dx = 0;
        Dy = 0;
        return;
    }
    float dx = 0;
    float dy = 0;
    // The stars give B's shift against A; B is drawn shifted back by it.
    if (!DocumentA->Image->FindShiftByStars(*DocumentB->Image, dx, dy)) {
        SetText(QText(Translate("No match")));
        ButAlign.SetDown(false);
        Timer1.SetEnabled(false);
        TimerNoMatch.SetEnabled(true);
    }
    // The sign is turned to bring B back: a found shift of 3.4 and -2.2 gives Dx = -3 and Dy = 2.
    Dx = RoundClamped(-dx);
    Dy = RoundClamped(-dy);
}

void TFormBlink::ButOKSaveClick()
{
    vcl::TFileDialogParams dialog;
    dialog.DefaultExt = "gif";
    dialog.Filter = std::string(kBlinkGifFilter);
    dialog.OverwritePrompt = true;
    // Suggests A's file name with the extension .gif and without its folder.
    dialog.FileName = std::filesystem::path(DocumentA->FileNameWithExt(".gif")).filename().string();
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) {
        ButShowSave.SetDown(false);
        ShowSavePart(false);
        return;
    }
    // Handling waiting messages can close a document, so both are tested again before they are
    // used.
    PumpMessages();
    if (!watchA_.StillOpen() || !watchB_.StillOpen()) return;
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
    const bool marks = CBSaveMarks.Checked();
    try {
        // The marks are drawn into the display bitmaps themselves, because those are what the
        // writer receives.
        if (marks) {
            DocumentA->DrawMarksIntoBitmap();
            DocumentB->DrawMarksIntoBitmap();
        }
        // The frame time is the current blink interval, so the GIF runs at the speed set with the
        // slider.
        if (!Writer(DocumentA->DisplayBitmap(), DocumentB->DisplayBitmap(), dialog.FileName,
                    static_cast<int32_t>(Timer1.Interval()), Dx, Dy, BlinkItemLevels(CBLevels.ItemIndex()))) {
            // The wait cursor is taken back before the box opens, as the box waits for the user.
            vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
            vcl::ShowWriteErrorBox();
        }
        BlinkMemory().Levels = CBLevels.ItemIndex();
    } catch (const std::exception&) {
        // A write that raised is as failed as one that returned false.
        vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
        vcl::ShowWriteErrorBox();
    }
    // Placed after the catch so that the displays are also rebuilt when writing failed; otherwise
    // the marks would stay in the bitmaps.
    if (marks) {
        DocumentA->UpdateDisplay();
        DocumentB->UpdateDisplay();
    }
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
    GlobalOptions.FileDialogUsed = true;
    ButShowSave.SetDown(false);
    ShowSavePart(false);
}

// Registers how to build the window; nothing is created until the maker is called, and the caller
// then owns the result.
void InstallBlinkWindow()
{
    SetBlinkMaker([](TAstroDocument* a, TAstroDocument* b, int32_t dx, int32_t dy) {
        return std::unique_ptr<IFormBlink>(vcl::CreateForm<TFormBlink>(a, b, dx, dy));
    });
}

} // namespace ov
