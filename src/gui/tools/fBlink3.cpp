/*
 * Shows three open documents in turn inside the image window of the first, under a small modal
 * control window. Execute stores the documents with a watch on each, clears the phase and the
 * offsets, and runs the modal loop; FormShow then starts Timer1, and each tick advances Phase and
 * draws that document's bitmap at its own offset. Brightness buttons, keys and wheel turns end in
 * PassKey, which hands them to the documents as key presses. The tick also ends the dialog once
 * one of the documents has been closed.
 */
#include "tools/fBlink3.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImageWriters.h"
#include "tools/BlinkRules.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FileDialogParams.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QWheelEvent>

#include <filesystem>

namespace ov {

namespace {

constexpr int32_t kBlink3Help = 326;

QString Q3(const std::string& text)
{
    return QString::fromStdString(text);
}

// The paging and arrow keys count under whatever modifiers are held, but plus and minus only
// without them, so Ctrl with plus is left to the form's normal handling.
bool IsBlink3Key(int32_t key, vcl::TShiftState shift)
{
    using namespace vcl;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return true;
    case VK_ADD:
    case VK_SUBTRACT:
        return shift == TShiftState{};
    default:
        return false;
    }
}

} // namespace

TBlinkMemory& Blink3Memory()
{
    static TBlinkMemory memory;
    return memory;
}

TForm3Blink::TForm3Blink() : vcl::TForm(dynamic_cast<QWidget*>(ApplicationMainForm()))
{
    KeyPreview = true;
    HelpContext = kBlink3Help;
    setFixedWidth(ScaleByDpi(210));
    const int32_t s = ScaleByDpi(24);
    int32_t x = 4;
    for (TSMyButton* b : {&ButLumM, &ButLumP, &ButPal, &ButAlign, &ButSave, &ButHelp}) {
        b->setGeometry(x, 4, s, s);
        x += s + 3;
    }
    // A group index together with AllowAllUp turns the button into a toggle whose Down state
    // ButAlignClick reads. Align and Save need different groups, or pressing one would release the
    // other.
    ButAlign.SetGroupIndex(1);
    ButAlign.SetAllowAllUp(true);
    ButSave.SetGroupIndex(3);
    ButSave.SetAllowAllUp(true);
    TBFreq.setRange(0, 20);
    TBFreq.setValue(kBlinkTrackDefault);
    TBFreq.setTickPosition(QSlider::TicksBelow);
    TBFreq.setGeometry(4, s + 10, ScaleByDpi(200), s);
    RGLevels.setGeometry(4, 2 * s + 16, ScaleByDpi(200), ScaleByDpi(70));
    for (const std::string_view item : kBlinkLevelItems)
        RGLevels.AddItem(Q3(std::string(item)));
    RGLevels.SetItemIndex(3);
    ButOKSave.setGeometry(ScaleByDpi(20), 2 * s + 20 + ScaleByDpi(70), ScaleByDpi(80), s);
    ButCa.setGeometry(ScaleByDpi(108), 2 * s + 20 + ScaleByDpi(70), ScaleByDpi(80), s);
    Timer1.SetEnabled(false);
    Timer1.SetInterval(kBlinkFirstInterval);
    TimerNoMatch.SetEnabled(false);
    TimerNoMatch.SetInterval(500);
    Writer = SaveAnimatedGIF;

    ButLumP.OnClick = [this](vcl::TComponent*) { PassKey(vcl::VK_NEXT, {}); };
    ButLumM.OnClick = [this](vcl::TComponent*) { PassKey(vcl::VK_PRIOR, {}); };
    ButPal.OnClick = [this](vcl::TComponent*) { ButPalClick(); };
    ButAlign.OnClick = [this](vcl::TComponent*) { ButAlignClick(); };
    ButSave.OnClick = [this](vcl::TComponent*) { ShowSavePart(ButSave.Down()); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kBlink3Help); };
    ButOKSave.OnClick = [this](vcl::TComponent*) { ButOKSaveClick(); };
    // ShowSavePart does not touch the toggle, so Cancel has to release ButSave itself; otherwise
    // the next click would only raise the button instead of opening the save part.
    ButCa.OnClick = [this](vcl::TComponent*) {
        ButSave.SetDown(false);
        ShowSavePart(false);
    };
    QObject::connect(&TBFreq, &QSlider::valueChanged,
                     [this](int v) { Timer1.SetInterval(static_cast<uint32_t>(BlinkTrackInterval(v))); });
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
    // Fires once after "No match" and hands over to Timer1 again, whose next tick writes the usual
    // caption back.
    TimerNoMatch.OnTimer = [this](vcl::TComponent*) {
        TimerNoMatch.SetEnabled(false);
        Timer1.SetEnabled(true);
    };
}

void TForm3Blink::FormCreate()
{
    ButLumP.setToolTip(Q3(Translate("Brightness")));
    ButLumM.setToolTip(Q3(Translate("Brightness")));
    ButPal.setToolTip(Q3(Translate("Negative")));
    ButAlign.setToolTip(Q3(Translate("Auto alignment")));
    ButSave.setToolTip(Q3(Translate("Save animation")));
    ButHelp.setToolTip(Q3(Translate("Help")));
    RGLevels.setTitle(Q3(Translate("Graytones")));
    ButOKSave.SetText(Q3(Translate("Save")));
    ButCa.SetText(Q3(Translate("Cancel")));
    SetText(Q3(Translate("Blink")));
    ShowSavePart(false);
    PrepareLook();
}

// The form's height follows from the geometry set in the constructor: it ends 5 pixels below the
// Save button, or just above the level choices when these are hidden.
void TForm3Blink::ShowSavePart(bool show)
{
    RGLevels.setVisible(show);
    ButOKSave.setVisible(show);
    ButCa.setVisible(show);
    setFixedHeight(show ? ButOKSave.geometry().bottom() + 5 : RGLevels.geometry().top() - 1);
}

void TForm3Blink::Execute(TAstroDocument* first, TAstroDocument* second, TAstroDocument* third)
{
    Documents = {first, second, third};
    for (size_t i = 0; i < 3; ++i)
        watches_[i].emplace(Documents[i]);
    Phase = -1;
    OffsetX = {};
    OffsetY = {};
    ButAlign.SetDown(false);
    ShowModal();
    // The first window was showing pictures of other documents, so its views are refreshed after
    // the loop, unless that document was closed in the meantime.
    if (watches_[0]->StillOpen()) first->UpdateAllViews();
}

// An empty watch counts as closed, so the answer is false until Execute has filled all three.
bool TForm3Blink::AllOpen() const
{
    for (const std::optional<TDocumentWatch>& w : watches_)
        if (!w || !w->StillOpen()) return false;
    return true;
}

void TForm3Blink::FormShow()
{
    TBlinkMemory& memory = Blink3Memory();
    if (memory.Left < 0) {
        if (QWidget* main = dynamic_cast<QWidget*>(ApplicationMainForm())) {
            const QRect m = main->frameGeometry();
            move(m.left() + (m.width() - width()) / 2, m.top() + 220);
        }
        Timer1.SetInterval(kBlinkFirstInterval);
    } else {
        move(memory.Left, memory.Top);
        // The interval is set directly below, because the blocked slider does not run its handler;
        // unblocked, setValue would also stay silent when the value is unchanged.
        const QSignalBlocker quiet(TBFreq);
        TBFreq.setValue(memory.Speed);
        Timer1.SetInterval(static_cast<uint32_t>(BlinkTrackInterval(memory.Speed)));
        if (memory.Negative) {
            for (TAstroDocument* d : Documents)
                if (d->PaletteKind() != 1) d->SetPalette(1, 0);
        }
    }
    RGLevels.SetItemIndex(memory.Levels);
    Timer1.SetEnabled(true);
}

// TimerNoMatch must stop as well: if it fired later, it would switch Timer1 on again for a closed
// window. Negative and Levels are not stored here but where they change.
void TForm3Blink::FormClose(vcl::TCloseAction&)
{
    Timer1.SetEnabled(false);
    TimerNoMatch.SetEnabled(false);
    Blink3Memory().Left = x();
    Blink3Memory().Top = y();
    Blink3Memory().Speed = TBFreq.value();
}

void TForm3Blink::Timer1Timer()
{
    if (!AllOpen()) {
        Timer1.SetEnabled(false);
        SetModalResult(vcl::mrCancel);
        return;
    }
    // With the save part open the ticks go on but Phase stands still, so the blink later resumes
    // from the same frame.
    if (SavePartShown()) return;
    Phase = NextBlink3Phase(Phase);
    const size_t p = static_cast<size_t>(Phase);
    const TPoint at = Blink3Offset(OffsetX[p], OffsetY[p], Documents[0]->ZoomFactor());
    Documents[0]->ShowDocumentBitmap(Documents[p], at.x, at.y);
    SetText(Q3(Blink3Caption()));
}

// The first document gets every key, since its window is the one on view. Only the paging keys go
// to all three, which keeps their brightness in step.
void TForm3Blink::PassKey(int32_t key, vcl::TShiftState shift)
{
    const bool plusMinus = key == vcl::VK_ADD || key == vcl::VK_SUBTRACT;
    Documents[0]->SendKey(key, plusMinus ? vcl::TShiftState{} : shift);
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT) {
        Documents[1]->SendKey(key, shift);
        Documents[2]->SendKey(key, shift);
    }
}

void TForm3Blink::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (!IsBlink3Key(key, shift) || !AllOpen()) return;
    PassKey(key, shift);
    key = 0;
}

// Escape closes on release, not on press. The keys that FormKeyDown passes on are swallowed here
// too, so their release does not reach other handlers.
void TForm3Blink::FormKeyUp(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_ESCAPE) {
        SetModalResult(vcl::mrCancel);
        return;
    }
    if (IsBlink3Key(key, shift)) key = 0;
}

void TForm3Blink::wheelEvent(QWheelEvent* event)
{
    vcl::TShiftState shift;
    int32_t key = BlinkWheelKey(*event, shift);
    FormKeyDown(key, shift);
    event->accept();
}

// The first document decides for all: if it is gray (0), all three turn negative (1); with another
// palette, say 4, all three turn gray.
void TForm3Blink::ButPalClick()
{
    const bool negative = Documents[0]->PaletteKind() == 0;
    for (TAstroDocument* d : Documents)
        d->SetPalette(negative ? 1 : 0, 0);
    Blink3Memory().Negative = negative;
}

// Frame 0 is the reference and keeps offset 0. Releasing the button clears the other two; pressing
// it searches a shift for each, and one match is enough to keep the button down.
void TForm3Blink::ButAlignClick()
{
    if (!ButAlign.Down()) {
        OffsetX[1] = OffsetY[1] = OffsetX[2] = OffsetY[2] = 0;
        return;
    }
    bool any = false;
    for (size_t k = 1; k <= 2; ++k) {
        float dx = 0;
        float dy = 0;
        // The stars give the frame's shift; it is drawn shifted back.
        any = Documents[0]->Image->FindShiftByStars(*Documents[k]->Image, dx, dy) || any;
        OffsetX[k] = RoundClamped(-dx);
        OffsetY[k] = RoundClamped(-dy);
    }
    if (!any) {
        SetText(Q3(Translate("No match")));
        ButAlign.SetDown(false);
        // Timer1 has to pause, or its next tick would overwrite the message with the normal
        // caption.
        Timer1.SetEnabled(false);
        TimerNoMatch.SetEnabled(true);
    }
}

void TForm3Blink::ButOKSaveClick()
{
    vcl::TFileDialogParams dialog;
    dialog.DefaultExt = "gif";
    dialog.Filter = std::string(kBlinkGifFilter);
    dialog.OverwritePrompt = true;
    dialog.FileName = std::filesystem::path(Documents[0]->FileNameWithExt(".gif")).filename().string();
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) {
        ButSave.SetDown(false);
        ShowSavePart(false);
        return;
    }
    PumpMessages();
    // Messages were just processed, so a document may have gone; the next tick of Timer1 then
    // closes the dialog.
    if (!AllOpen()) return;
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
    bool ok = false;
    try {
        ok = Writer(Documents[0]->DisplayBitmap(), Documents[1]->DisplayBitmap(),
                    Documents[2]->DisplayBitmap(), dialog.FileName, static_cast<int32_t>(Timer1.Interval()),
                    OffsetX[1], OffsetY[1], OffsetX[2], OffsetY[2], BlinkItemLevels(RGLevels.ItemIndex()));
        // Reached only when the writer returned: a thrown exception leaves the remembered levels
        // alone and is reported like a false result.
        Blink3Memory().Levels = RGLevels.ItemIndex();
    } catch (const std::exception&) {
        ok = false;
    }
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
    if (!ok) vcl::ShowWriteErrorBox();
    GlobalOptions.FileDialogUsed = true;
    ButSave.SetDown(false);
    ShowSavePart(false);
}

void InstallBlink3Window()
{
    vcl::TFormFactory<IForm3Blink>::Install(
        [] { return std::unique_ptr<IForm3Blink>(vcl::CreateForm<TForm3Blink>()); });
}

} // namespace ov
