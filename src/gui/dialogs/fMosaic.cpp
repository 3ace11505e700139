/*
 * Connects the mosaic controls to the engine: most handlers copy the controls over through
 * ReadControls and then report the change. Brightness and contrast each have a track and an edit
 * that follow one another, with the edit holding the value the engine gets and the focus deciding
 * which side leads. FormCreate fills the border controls from the engine and SetDocuments reads
 * them back, so the form has to be created before the documents are set. Closing clears the
 * LiveDialog slot and frees the form.
 */
#include "dialogs/fMosaic.h"

#include "app/HelpTopics.h"
#include "base/FormPosition.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "ui/Look.h"
#include "ui/Translate.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

// The edit accepts far more than the track spans: a brightness of 500 can be typed although the
// track ends at 150.
void SetUpTrackPair(TMXTrack& track, TNumEdit& edit, int32_t range, int32_t step)
{
    track.SetMinValue(-range);
    track.SetMaxValue(range);
    track.SetMarks(10);
    track.Increment = step;
    edit.MinValue = -10000;
    edit.MaxValue = 10000;
    edit.Increment = 1;
    edit.AlwaysInteger = true;
}

} // namespace

TFormMosaic::TFormMosaic(QWidget* parent) : TForm(parent)
{
    SetCaption("Mosaic");
    HelpContext = 432;
    KeyPreview = true;
    setWindowFlag(Qt::WindowStaysOnTopHint);
    GBOptions.SetText("Options");
    CBBorder.SetText("Fade out border");
    LabBX.SetText("X");
    LabBY.SetText("Y");
    for (TNumEdit* edit : {&EdBX, &EdBY}) {
        edit->MinValue = 2;
        edit->MaxValue = 10000;
        edit->Increment = 2;
        edit->AlwaysInteger = true;
        // Capturing the edit lets the shared handler test the focus of the very control that
        // changed.
        edit->OnChange = [this, edit](vcl::TComponent*) { BorderChange(*edit); };
    }
    CBBorder.OnClick = [this](vcl::TComponent*) { BorderChange(CBBorder); };
    LabAdd.SetText("Brightness");
    SetUpTrackPair(TbAdd, EdAdd, 150, 2);
    LabMul.SetText("Contrast");
    SetUpTrackPair(TbMul, EdMul, 100, 1);
    TbAdd.OnChange = [this](vcl::TComponent*) { TbAddChange(); };
    EdAdd.OnChange = [this](vcl::TComponent* sender) { EdAddChange(sender); };
    TbMul.OnChange = [this](vcl::TComponent*) { TbMulChange(); };
    EdMul.OnChange = [this](vcl::TComponent* sender) { EdMulChange(sender); };
    ButL.SetIconName("47_MenuLeft");
    ButR.SetIconName("42_MenuRight");
    ButU.SetIconName("32_MenuUp");
    ButD.SetIconName("31_MenuDown");
    ButL.OnClick = [this](vcl::TComponent*) { Nudge(-1, 0); };
    ButR.OnClick = [this](vcl::TComponent*) { Nudge(1, 0); };
    // Up passes +1, so dy grows upwards, against the downward y of widget coordinates.
    ButU.OnClick = [this](vcl::TComponent*) { Nudge(0, 1); };
    ButD.OnClick = [this](vcl::TComponent*) { Nudge(0, -1); };
    LabDX.SetText("DX = 0");
    LabDY.SetText("DY = 0");
    ButPreview.SetText("Preview");
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    ButRealtime.SetIconName("02_Lock");
    ButRealtime.SetOffX(2);
    ButRealtime.SetHint("Realtime preview");
    ButRealtime.OnClick = [this](vcl::TComponent*) { ButRealtimeClick(); };
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButOk.SetText("OK");
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.SetText("Cancel");
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };

    CBBorder.setGeometry(10, 20, 130, 18);
    LabBX.setGeometry(150, 21, 14, 18);
    EdBX.setGeometry(166, 18, 70, 22);
    LabBY.setGeometry(246, 21, 14, 18);
    EdBY.setGeometry(262, 18, 70, 22);
    LabAdd.setGeometry(10, 51, 70, 18);
    TbAdd.setGeometry(82, 48, 180, 24);
    EdAdd.setGeometry(266, 48, 66, 22);
    LabMul.setGeometry(10, 79, 70, 18);
    TbMul.setGeometry(82, 76, 180, 24);
    EdMul.setGeometry(266, 76, 66, 22);
    ButL.setGeometry(10, 110, 26, 26);
    ButU.setGeometry(38, 110, 26, 26);
    ButD.setGeometry(66, 110, 26, 26);
    ButR.setGeometry(94, 110, 26, 26);
    LabDX.setGeometry(128, 108, 70, 14);
    LabDY.setGeometry(128, 124, 70, 14);
    // This panel lies over the nudge controls. FormCreate doubles its width from 95 to 190, so it
    // then spans x = 8 to 198 and covers the four buttons and both offset labels.
    PanelCoordsMode.setGeometry(8, 106, 95, 34);
    ButPreview.setGeometry(212, 110, 90, 26);
    ButRealtime.setGeometry(302, 110, 30, 26);
    GBOptions.setGeometry(6, 4, 344, 146);
    ButHe.setGeometry(6, 156, 80, 26);
    ButOk.setGeometry(178, 156, 80, 26);
    ButCa.setGeometry(266, 156, 84, 26);
    setFixedSize(356, 188);
}

void TFormMosaic::FormCreate()
{
    QKLang1.TranslateOwner();
    Engine.FormCreate();
    EdBX.SetValue(Engine.BorderX);
    EdBY.SetValue(Engine.BorderY);
    CBBorder.SetChecked(Engine.FadeBorder);
    ButRealtime.SetDown(Engine.Realtime);
    ButPreview.SetDown(Engine.Realtime);
    RestoreFormPos(GlobalOptions, *this);
    PanelCoordsMode.SetText(QString());
    PanelCoordsMode.setFixedWidth(PanelCoordsMode.width() * 2);
    PanelCoordsMode.SetVisible(false);
    JoinButtons(ButPreview, ButRealtime);
    PrepareLook(true, true);
}

void TFormMosaic::SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second)
{
    Engine.SetDocuments(result, first, second);
    if (result != nullptr) result->SetFileName(Translate("Mosaic"));
    if (Engine.CoordsMode)
        SetCaption(QString::fromStdString(Translate("Mosaic") + " (" + Translate("Plate solve") + ")"));
    PanelCoordsMode.SetVisible(Engine.CoordsMode);
    // Raised above its siblings so that in coordinates mode the nudge buttons beneath it can't be
    // clicked.
    PanelCoordsMode.raise();
    ReadControls();
    ShowNudge();
}

void TFormMosaic::ReadControls()
{
    Engine.BorderX = EdBX.GetIntValue();
    Engine.BorderY = EdBY.GetIntValue();
    Engine.FadeBorder = CBBorder.Checked();
    // Taken from the edits, not the tracks, because a typed value may lie beyond the track's
    // range.
    Engine.Brightness = EdAdd.Value();
    Engine.Contrast = EdMul.Value();
}

void TFormMosaic::ShowNudge()
{
    LabDX.SetText(QString::fromStdString(Engine.NudgeXText()));
    LabDY.SetText(QString::fromStdString(Engine.NudgeYText()));
}

void TFormMosaic::BorderChange(QWidget& control)
{
    ReadControls();
    Engine.Changed = true;
    // A value set by code marks the engine as changed but doesn't press Preview; that takes the
    // focus in the changed control as well as Realtime.
    if (control.hasFocus() && Engine.Realtime) ButPreview.Click();
}

void TFormMosaic::TbAddChange()
{
    // Without the focus the track was moved by EdAddChange, and writing back would replace the
    // edit's value with the track's narrower one.
    if (TbAdd.hasFocus()) EdAdd.SetValue(TbAdd.Value());
}

void TFormMosaic::EdAddChange(vcl::TComponent* sender)
{
    // A focused track has just written this edit, so it isn't set again in the middle of a drag.
    // In the other cases, a null sender included, the track follows the rounded edit.
    if (!(TbAdd.hasFocus() && sender != nullptr)) TbAdd.SetValue(RoundClamped(EdAdd.Value()));
    ReadControls();
    Engine.ParameterChanged();
}

void TFormMosaic::TbMulChange()
{
    if (TbMul.hasFocus()) EdMul.SetValue(TbMul.Value());
}

void TFormMosaic::EdMulChange(vcl::TComponent* sender)
{
    // The same echo rule as for brightness applies here.
    if (!(TbMul.hasFocus() && sender != nullptr)) TbMul.SetValue(RoundClamped(EdMul.Value()));
    ReadControls();
    Engine.ParameterChanged();
}

void TFormMosaic::Nudge(int32_t dx, int32_t dy)
{
    // The engine gets the shown values before it moves anything; the labels follow afterwards
    // because their text comes from the engine's new offsets.
    ReadControls();
    Engine.NudgeBy(dx, dy);
    ShowNudge();
}

void TFormMosaic::ButRealtimeClick()
{
    ReadControls();
    Engine.ButRealtimeClick();
    // Both buttons are set from the engine's state after the click, as the engine decides whether
    // Realtime is on.
    ButRealtime.SetDown(Engine.Realtime);
    ButPreview.SetDown(Engine.Realtime);
    if (!Engine.Realtime) TbAdd.setFocus();
}

void TFormMosaic::FormClose(vcl::TCloseAction& action)
{
    Engine.FormClose();
    // The slot is cleared only while it still points here, so another dialog registered meanwhile
    // keeps its entry.
    if (LiveDialog(TLiveDialog::Mosaic) == this) LiveDialog(TLiveDialog::Mosaic) = nullptr;
    if (Engine.BaseDocument != nullptr) Engine.BaseDocument->FocusMainWindow();
    SaveFormPos(GlobalOptions, *this);
    action = vcl::caFree;
}

void TFormMosaic::FormDestroy()
{
    // Covers a form destroyed without passing through FormClose; after a normal close the slot no
    // longer matches and nothing happens.
    if (LiveDialog(TLiveDialog::Mosaic) == this) LiveDialog(TLiveDialog::Mosaic) = nullptr;
}

void TFormMosaic::FormKeyPress(char16_t& key)
{
    // Code 27 is Escape. Zeroing the key consumes it, and the focus leaves any edit or track
    // before Cancel is pressed.
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

} // namespace ov
