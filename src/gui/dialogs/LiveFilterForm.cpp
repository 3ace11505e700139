/*
 * Carries values between the controls of a live dialog and its engine, and lays the controls out.
 * A subclass attaches its engine first, then binds each parameter to an edit and usually a track
 * bar, then places the rows and finishes the layout. A moved bar asks the engine for a value and
 * writes it to the edit; a changed edit asks for a bar position and then starts the realtime
 * preview. Closing is also the engine's decision: it can refuse the query or keep the window open.
 */
#include "dialogs/LiveFilterForm.h"

#include "app/HelpTopics.h"
#include "base/FormPosition.h"
#include "base/options/TOVOptions.h"
#include "ui/Look.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

namespace {

// The layout shared by the live dialogs: rows of label, track bar and edit in
// the framed group, the Preview strip and Compare under them, then Help, OK
// and Cancel.
constexpr int32_t kLiveClientWidth = 373;
constexpr int32_t kLiveGroupLeft = 6;
constexpr int32_t kLiveGroupTop = 4;
constexpr int32_t kLiveFirstRow = 18;
constexpr int32_t kLiveRowPitch = 28;
constexpr int32_t kLiveButtonHeight = 26;

} // namespace

// Only wires the buttons. The engine isn't attached yet, so nothing here may call Frame(); the
// handlers reach it later, when they are clicked.
TLiveFilterForm::TLiveFilterForm(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ButPreview.SetText("Preview");
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    ButRealtime.SetIconName("02_Lock");
    ButRealtime.SetOffX(2);
    ButRealtime.SetHint("Realtime preview");
    ButRealtime.OnClick = [this](vcl::TComponent*) { ButRealtimeClick(); };
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    // Compare stays hidden until the engine asks for it through ShowCompareButton.
    ButCompare.SetVisible(false);
    ButCompare.OnClick = [this](vcl::TComponent*) { ButCompareClick(); };
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ButHeClick(); };
    ButOK.SetText("OK");
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.SetText("Cancel");
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
}

void TLiveFilterForm::AttachFrame(TLiveFilterFrame& frame)
{
    // The form keeps a plain pointer, so the engine must live as long as the form uses it. The
    // pairs are sized here, one per parameter, and the Bind methods index them unchecked, which is
    // why this call comes first. A second call would drop the bindings made so far.
    frame_ = &frame;
    pairs_.assign(frame.Parameters().size(), TPair{});
}

void TLiveFilterForm::BindParameter(int32_t index, TNumEdit& edit, TMXTrack& track)
{
    // BindEdit records the pair with a null track, so it has to run before the last line here
    // stores both controls.
    BindEdit(index, edit);
    const TLiveParameter& p = Frame().Parameters()[static_cast<size_t>(index)];
    track.SetMinValue(p.Scale.PosMin);
    track.SetMaxValue(p.Scale.PosMax);
    track.SetMarks(p.Marks);
    track.Increment = p.TrackIncrement;
    pairs_[static_cast<size_t>(index)] = {&edit, &track};
}

void TLiveFilterForm::BindEdit(int32_t index, TNumEdit& edit)
{
    const TLiveParameter& p = Frame().Parameters()[static_cast<size_t>(index)];
    edit.MinValue = p.EditMin;
    edit.MaxValue = p.EditMax;
    edit.Increment = p.Increment;
    edit.ErrValue = p.ErrValue;
    edit.AlwaysInteger = p.Whole;
    edit.SetPrecision(p.Precision);
    // A null track marks a parameter without a bar. TrackChange and EditChange both dereference
    // the track, so such an edit needs a handler of its own.
    pairs_[static_cast<size_t>(index)] = {&edit, nullptr};
}

void TLiveFilterForm::BindParameterRow(int32_t index, int32_t row, vcl::TLabel& label, const char* text,
                                       TMXTrack& track, TNumEdit& edit)
{
    label.SetText(text);
    BindParameter(index, edit, track);
    // The handlers are set after BindParameter, so giving the controls their ranges does not run
    // them.
    track.OnChange = [this, index](vcl::TComponent*) { TrackChange(index); };
    edit.OnChange = [this, index](vcl::TComponent* sender) { EditChange(index, sender); };
    PlaceRow(row, &label, track, edit);
}

TNumEdit& TLiveFilterForm::Edit(int32_t index) const
{
    // at() throws for an index outside the table, but an index that was never bound holds a null
    // pointer, so bind before use.
    return *pairs_.at(static_cast<size_t>(index)).Edit;
}

TMXTrack& TLiveFilterForm::Track(int32_t index) const
{
    return *pairs_.at(static_cast<size_t>(index)).Track;
}

void TLiveFilterForm::TrackChange(int32_t index)
{
    TMXTrack& track = Track(index);
    // The focus flag lets the engine tell a bar moved by the user from one that EditChange has
    // just positioned. An empty result leaves the edit as it is.
    if (auto value = Frame().TrackChanged(index, track.Value(), track.hasFocus())) {
        TNumEdit& edit = Edit(index);
        edit.SetValue(*value);
        // repaint() draws at once, where update() would wait for the event loop, so the number
        // keeps up with a dragged bar.
        edit.repaint();
    }
}

void TLiveFilterForm::EditChange(int32_t index, vcl::TComponent* sender)
{
    TMXTrack& track = Track(index);
    // A null sender tells the engine that the handler was called directly and not by a control.
    if (auto position = Frame().EditChanged(index, Edit(index).Value(), track.hasFocus(), sender != nullptr))
        track.SetValue(*position);
    // The follow-up runs before the preview so that whatever it changes is already part of the
    // computed image.
    EditFollowUp(index);
    Frame().EditPreviewIfRealtime(index);
}

void TLiveFilterForm::ShowValues(const TLiveLaunch&)
{
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (pairs_[i].Edit != nullptr) pairs_[i].Edit->SetValue(Frame().ShownValue(static_cast<int32_t>(i)));
}

void TLiveFilterForm::SetDocument(const TLiveLaunch& launch)
{
    // An engine that shows its values at form creation already has them in the edits, so they are
    // not written again here.
    if (Frame().Variations().ShownValues == TLiveVariations::ShownOnSetDocument) ShowValues(launch);
    Frame().Bind(launch.Document);
}

void TLiveFilterForm::DocumentClosed(TAstroDocument* document)
{
    Frame().DocumentClosed(document);
}

void TLiveFilterForm::ButHeClick()
{
    ShowHelpContext(Frame().HelpTopic(HelpContext));
}

void TLiveFilterForm::PlaceRow(int32_t row, QWidget* label, TMXTrack& track, TNumEdit& edit, QWidget* box)
{
    // Row 1 gives y = 18 + 1 * 28 = 46, with the label or box 3 pixels lower at 49.
    const int32_t y = kLiveFirstRow + row * kLiveRowPitch;
    if (box != nullptr) box->setGeometry(10, y + 3, 18, 18);
    // The label column holds the longest row name ("Saturation (ASinH)")
    // in the desktop's font, which is wider than the one the dialogs were
    // drawn for.
    if (label != nullptr) label->setGeometry(10, y + 3, 118, 18);
    // Box and label share x = 10, so a row takes one or the other. Both bar forms end at the same
    // place: 34 + 232 = 130 + 136 = 266, just left of the edit.
    track.setGeometry(box != nullptr ? 34 : 130, y, box != nullptr ? 232 : 136, 24);
    edit.setGeometry(272, y, 78, 22);
}

void TLiveFilterForm::FinishLayout(int32_t rows)
{
    // For two rows: strip = 18 + 56 + 4 = 78, group height = 78 + 26 + 8 = 112, bottom = 4 + 112 +
    // 6 = 122, and the form is 122 + 26 + 4 = 152 high.
    const int32_t strip = kLiveFirstRow + rows * kLiveRowPitch + 4;
    ButPreview.setGeometry(10, strip, 90, kLiveButtonHeight);
    ButRealtime.setGeometry(100, strip, 30, kLiveButtonHeight);
    ButCompare.setGeometry(140, strip, 100, kLiveButtonHeight);
    const int32_t groupHeight = strip + kLiveButtonHeight + 8;
    GroupBox1.setGeometry(kLiveGroupLeft, kLiveGroupTop, kLiveClientWidth - 2 * kLiveGroupLeft, groupHeight);
    const int32_t bottom = kLiveGroupTop + groupHeight + 6;
    ButHe.setGeometry(6, bottom, 80, kLiveButtonHeight);
    ButOK.setGeometry(196, bottom, 80, kLiveButtonHeight);
    ButCa.setGeometry(284, bottom, 83, kLiveButtonHeight);
    setFixedSize(kLiveClientWidth, bottom + kLiveButtonHeight + 4);
}

void TLiveFilterForm::FormCreate()
{
    QKLang1.TranslateOwner();
    Frame().FormCreate();
    const TLiveVariations& v = Frame().Variations();
    ButPreview.SetVisible(v.HasPreview);
    ButRealtime.SetVisible(v.HasRealtime);
    JoinButtons(ButPreview, ButRealtime);
    RestoreFormPos(GlobalOptions, *this);
    PrepareLook(true, true);
    // No launch is known yet, so an override of ShowValues gets a default one here and can't count
    // on a document.
    if (v.ShownValues == TLiveVariations::ShownOnFormCreate) ShowValues(TLiveLaunch{});
}

void TLiveFilterForm::FormCloseQuery(bool& canClose)
{
    canClose = Frame().FormCloseQuery();
}

void TLiveFilterForm::FormClose(vcl::TCloseAction& action)
{
    Frame().FormClose();
    // The engine may still be unfinished after its FormClose; caNone then keeps the form alive,
    // and the position is saved only on the close that really happens.
    if (!Frame().Closed()) {
        action = vcl::caNone;
        return;
    }
    SaveFormPos(GlobalOptions, *this);
    action = vcl::caFree;
}

void TLiveFilterForm::FormDestroy()
{
    Frame().FormDestroy();
}

void TLiveFilterForm::FormKeyPress(char16_t& key)
{
    // 27 is Escape. Zeroing the key keeps the focused control from handling it too, and Cancel
    // takes the focus before its click starts the close.
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

double TLiveFilterForm::EditValue(int32_t index)
{
    return Edit(index).Value();
}

void TLiveFilterForm::ShowRealtimeDown(bool down)
{
    ButRealtime.SetDown(down);
    ButPreview.SetDown(down);
}

bool TLiveFilterForm::TrackFocused(int32_t index)
{
    // Unlike Track(), this answers false for a bad index or a parameter without a bar; the tests
    // must stay in this order.
    return index >= 0 && index < static_cast<int32_t>(pairs_.size()) &&
           pairs_[static_cast<size_t>(index)].Track != nullptr &&
           pairs_[static_cast<size_t>(index)].Track->hasFocus();
}

void TLiveFilterForm::FocusFirstTrack()
{
    if (!pairs_.empty() && pairs_.front().Track != nullptr) pairs_.front().Track->setFocus();
}

} // namespace ov
