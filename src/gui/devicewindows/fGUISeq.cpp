/*
 * Edits an imaging sequence as rows of frame type, count, exposure, binning and focus, with a
 * script page, a preview and a run log. Model holds the data and the controls are its view:
 * ReadControls copies the window into Model and ShowModel copies it back. Operations that change
 * Model therefore read first, or typed values would be lost when it is shown again. User edits
 * pass through RowChanged, which refreshes row colours and totals, while updating_ silences the
 * handlers during ShowModel. During a run SetRunning locks the setup page, and the progress calls
 * own the total labels.
 */
#include "devicewindows/fGUISeq.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TASequence.h"
#include "devicewindows/ScriptEvents.h"
#include "dialogs/TAsk2f.h"
#include "script/fScript.h"
#include "tools/TAsk1f.h"
#include "vcl/FileDialogParams.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTime>

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// Set at the end of FormCreate, so FormGUISeq() returns null until the controls are filled and
// connected.
TFormGUISeq* gFormGUISeq = nullptr;

constexpr int32_t kSeqRowHeight = 24;
constexpr int32_t kSeqTop = 8;
// The width the window loses when the focuser columns are hidden: 470 - 120 = 350 before any
// widening.
constexpr int32_t kSeqFocusWidth = 120;
constexpr int32_t kSeqWidth = 470;
// The exposure column's width at the least, and the longest exposure it
// shows (the edit takes up to 99999 s).
constexpr int32_t kSeqExposureWidth = 60;
constexpr const char* kSeqLongestExposure = "99999";
constexpr const char* kSeqFilter = "Sequence files, *.txt|*.txt|All files, *.*|*.*";
constexpr const char* kSeqScriptFilter = "Text files  *.txt|*.txt|All files  *.*|*.*";
constexpr const char* kSeqCaption = "Sequencer";
// The captions of the totals, before a run and during one.
constexpr const char* kSeqNumCaption = "Total images";
constexpr const char* kSeqTimeCaption = "Estimated time";
constexpr const char* kSeqNumRunCaption = "Image";
constexpr const char* kSeqTimeRunCaption = "Time";
constexpr int32_t kSeqTotalsLeft = 8;
constexpr int32_t kSeqTotalsGap = 4;

QString SeqText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string SeqString(const QString& text)
{
    return text.toStdString();
}

// The file name without its folder.
std::string SeqBaseName(const std::string& fileName)
{
    // "seq/night.txt" gives "night.txt"; a name without a slash comes back whole. Only the forward
    // slash counts as a separator.
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

TFormGUISeq* FormGUISeq()
{
    return gFormGUISeq;
}

TFormGUISeq::TFormGUISeq(QWidget* parent) : TForm(parent)
{
    for (int32_t r = 0; r < kRows; ++r)
        MakeRow(r);
    // Four sources but three edits and open buttons: the last source is the current script, which
    // needs no file name.
    for (int32_t i = 0; i < 4; ++i)
        RBScriptFile[static_cast<size_t>(i)] = std::make_unique<QRadioButton>(&TSScript);
    for (int32_t i = 0; i < 3; ++i) {
        EdScript[static_cast<size_t>(i)] = std::make_unique<vcl::TEdit>(&TSScript);
        ButScriptOpen[static_cast<size_t>(i)] = std::make_unique<vcl::TButton>(&TSScript);
    }
    vcl::TForm::SetCaption(kSeqCaption);
}

TFormGUISeq::~TFormGUISeq()
{
    if (gFormGUISeq == this) gFormGUISeq = nullptr;
}

void TFormGUISeq::MakeRow(int32_t r)
{
    const auto i = static_cast<size_t>(r);
    CB[i] = std::make_unique<vcl::TCheckBox>(&TSSetup);
    CBF[i] = std::make_unique<vcl::TComboBox>(&TSSetup);
    EdN[i] = std::make_unique<QSpinBox>(&TSSetup);
    EdT[i] = std::make_unique<TNumEdit>(&TSSetup);
    CBB[i] = std::make_unique<vcl::TComboBox>(&TSSetup);
    CBFoc[i] = std::make_unique<vcl::TCheckBox>(&TSSetup);
    EdFoc[i] = std::make_unique<vcl::TEdit>(&TSSetup);
    ButFoc[i] = std::make_unique<vcl::TButton>(&TSSetup);
    CB[i]->Tag = 10 + r;
    CBFoc[i]->Tag = 10 + r;
    EdFoc[i]->Tag = 10 + r;
    ButFoc[i]->Tag = r;
    CB[i]->SetText(SeqText(std::to_string(r + 1)));
    EdN[i]->setRange(1, 9999);
    EdN[i]->setValue(1);
    EdT[i]->SetValue(10.0);
    CBFoc[i]->SetText("");
    EdFoc[i]->SetText("0");
    // Digits, blanks and the letters of "AF" only, shown in upper case.
    EdFoc[i]->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9 AFaf]*"), EdFoc[i].get()));
    ButFoc[i]->SetText("...");
    const int32_t y = kSeqTop + r * kSeqRowHeight;
    CB[i]->setGeometry(4, y, 36, 20);
    CBF[i]->setGeometry(42, y, 110, 20);
    EdN[i]->setGeometry(156, y, 60, 20);
    // Places the right-hand columns for the narrowest exposure edit; ApplyView places them again
    // once the font's real need is measured.
    PlaceRowRight(r, kSeqExposureWidth);
}

void TFormGUISeq::PlaceRowRight(int32_t r, int32_t exposureWidth)
{
    const auto i = static_cast<size_t>(r);
    const int32_t y = kSeqTop + r * kSeqRowHeight;
    // Everything right of the exposure edit moves by what the edit gained. At a width of 75 the
    // shift is 15: the edit ends at 295 and the binning list starts at 299, which keeps the gap of
    // 4.
    const int32_t shift = exposureWidth - kSeqExposureWidth;
    EdT[i]->setGeometry(220, y, exposureWidth, 20);
    CBB[i]->setGeometry(284 + shift, y, 70, 20);
    CBFoc[i]->setGeometry(358 + shift, y, 20, 20);
    EdFoc[i]->setGeometry(378 + shift, y, 68, 20);
    ButFoc[i]->setGeometry(448 + shift, y, 20, 20);
}

void TFormGUISeq::BuildLayout()
{
    PGSeq.addTab(&TSSetup, "Setup");
    PGSeq.addTab(&TSScript, "Script");
    PGSeq.addTab(&TSPreview, "Preview");
    PGSeq.addTab(&TSLog, "Log");
    LabArrow.SetText(">>");
    LabArrow.hide();
    CBRepeat.SetText("Repeat everything");
    EdRepeat.setRange(2, 999);
    EdRepeat.setValue(2);
    LabNumCaption.SetText(kSeqNumCaption);
    LabTimeCaption.SetText(kSeqTimeCaption);
    ButOpenSeq.SetText("Open");
    ButSaveSeq.SetText("Save");
    ButMenu.SetText("Menu");
    ButPreview.SetText("Preview");

    RBScriptExecuteAfter.setText("After each exposure");
    RBScriptExecuteBefore.setText("Before each exposure");
    RBScriptExecuteNever.setText("Never");
    CBScriptOnly.SetText("Only every");
    EdScriptOnly.setRange(1, 600);
    LabScriptMin.SetText("min.");
    for (int32_t i = 0; i < 3; ++i) {
        RBScriptFile[static_cast<size_t>(i)]->setGeometry(8, 100 + i * 26, 20, 20);
        EdScript[static_cast<size_t>(i)]->setGeometry(30, 100 + i * 26, 360, 20);
        ButScriptOpen[static_cast<size_t>(i)]->setGeometry(396, 100 + i * 26, 24, 20);
        ButScriptOpen[static_cast<size_t>(i)]->SetText("...");
    }
    // Continues the spacing of the three file rows: 100 + 3 * 26 = 178.
    RBScriptFile[3]->setGeometry(8, 178, 20, 20);
    LabScriptCurrent.SetText("Current script (only for tests)");
    LabScriptCurrent.setGeometry(30, 178, 300, 20);
    RBScriptExecuteAfter.setGeometry(8, 8, 200, 20);
    RBScriptExecuteBefore.setGeometry(8, 30, 200, 20);
    RBScriptExecuteNever.setGeometry(8, 52, 200, 20);
    CBScriptOnly.setGeometry(220, 8, 100, 20);
    EdScriptOnly.setGeometry(320, 8, 60, 20);
    LabScriptMin.setGeometry(384, 8, 40, 20);
    MemoPreview.setReadOnly(true);
    MemoLog.setReadOnly(true);

    EnableFocuser1.SetCaption("Enable focuser");
    EnableScript1.SetCaption("Enable script");
    CreateScript1.SetCaption("Create similar script");
    for (vcl::TMenuItem* item : {&EnableFocuser1, &EnableScript1, &CreateScript1})
        PMSeq.Items().Add(item);
    MenuAutofocus1.SetCaption("Autofocus");
    MenuAutofocusPos1.SetCaption("Autofocus at position");
    MenuAutofocusPosExp1.SetCaption("Autofocus at position/exposure");
    MenuAbsolutePos1.SetCaption("Absolute position");
    int32_t tag = 0;
    for (vcl::TMenuItem* item :
         {&MenuAutofocus1, &MenuAutofocusPos1, &MenuAutofocusPosExp1, &MenuAbsolutePos1}) {
        item->Tag = tag++;
        PMFocus.Items().Add(item);
        // The four items share one handler, which tells them apart by the sender's address.
        item->OnClick = [this](vcl::TComponent* sender) { MenuAbsolutePos1Click(sender); };
    }
}

// Must run after the first ShowModel, as in FormCreate. The handlers expect rows, lists and Model
// to agree, since one change in one control reads all of them back.
void TFormGUISeq::ConnectControls()
{
    for (int32_t r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        CB[i]->OnClick = [this](vcl::TComponent*) { RowChanged(true); };
        CBF[i]->OnChange = [this](vcl::TComponent*) { RowChanged(true); };
        QObject::connect(EdN[i].get(), &QSpinBox::valueChanged, this, [this](int) { RowChanged(true); });
        EdT[i]->OnChange = [this](vcl::TComponent*) { RowChanged(true); };
        CBB[i]->OnChange = [this](vcl::TComponent*) { RowChanged(true); };
        CBFoc[i]->OnClick = [this](vcl::TComponent*) { RowChanged(true); };
        EdFoc[i]->OnChange = [this, i](vcl::TComponent*) {
            // The text is replaced only when upper case differs from it, so a change signal caused
            // by the replacement finds nothing more to change and the handler cannot loop.
            const QString upper = EdFoc[i]->Text().toUpper();
            if (upper != EdFoc[i]->Text()) EdFoc[i]->SetText(upper);
            RowChanged(false);
        };
        ButFoc[i]->OnClick = [this, r](vcl::TComponent*) { ButFoc0Click(r); };
    }
    CBRepeat.OnClick = [this](vcl::TComponent*) { RowChanged(true); };
    QObject::connect(&EdRepeat, &QSpinBox::valueChanged, this, [this](int) { RowChanged(true); });
    ButOpenSeq.OnClick = [this](vcl::TComponent*) { ButOpenSeqClick(); };
    ButSaveSeq.OnClick = [this](vcl::TComponent*) { ButSaveSeqClick(); };
    ButMenu.OnClick = [this](vcl::TComponent*) { ButMenuClick(); };
    ButMore.OnClick = [this](vcl::TComponent*) { ButMoreClick(); };
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    EnableFocuser1.OnClick = [this](vcl::TComponent*) { EnableFocuser1Click(); };
    EnableScript1.OnClick = [this](vcl::TComponent*) { EnableScript1Click(); };
    CreateScript1.OnClick = [this](vcl::TComponent*) { CreateScript1Click(); };
    for (QRadioButton* button : {&RBScriptExecuteAfter, &RBScriptExecuteBefore, &RBScriptExecuteNever})
        QObject::connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // Choosing a radio button toggles two of them, the old one off and the new one on.
            // Only the one switched on acts, when the choice is complete.
            if (!on || updating_) return;
            ReadControls();
            UpdateScriptPage();
            // The totals are refreshed because the script choice can show in the time text; a
            // hidden window catches up in FormShow.
            if (isVisible()) UpdateTotals();
        });
    CBScriptOnly.OnClick = [this](vcl::TComponent*) {
        if (updating_) return;
        ReadControls();
        UpdateScriptPage();
    };
    for (size_t i = 0; i < RBScriptFile.size(); ++i)
        QObject::connect(RBScriptFile[i].get(), &QRadioButton::toggled, this, [this](bool on) {
            if (!on || updating_) return;
            ReadControls();
            UpdateScriptPage();
        });
    for (int32_t i = 0; i < 3; ++i) {
        ButScriptOpen[static_cast<size_t>(i)]->OnClick = [this, i](vcl::TComponent*) {
            ButScriptOpen1Click(i);
        };
        EdScript[static_cast<size_t>(i)]->OnChange = [this](vcl::TComponent*) {
            if (!updating_) ReadControls();
        };
    }
    QObject::connect(&EdScriptOnly, &QSpinBox::valueChanged, this, [this](int) {
        if (!updating_) ReadControls();
    });
}

void TFormGUISeq::FormCreate()
{
    BuildLayout();
    // The names come before the stored settings for two reasons. SetFilterNames reads the still
    // empty controls into Model, which would overwrite rows already loaded, and the lists need
    // their entries before ShowModel can select a stored index.
    SetFilterNames();
    Model.LoadSettings(GlobalOptions.Sequencer);
    ShowModel();
    ConnectControls();
    PGSeq.SetActivePageIndex(kPageSetup);
    ApplyView();
    PrepareLook();
    gFormGUISeq = this;
}

void TFormGUISeq::FormShow()
{
    // From here on UpdateTotals may call OnTotals; before the first show the listener hears
    // nothing of the totals set up during creation.
    ShownOnce = true;
    UpdateTotals();
}

void TFormGUISeq::FormClose(vcl::TCloseAction& action)
{
    // Takes over what was typed last before storing. Closing only hides the window, so the rows
    // and the log remain for the next show.
    ReadControls();
    Model.StoreSettings(GlobalOptions.Sequencer);
    action = vcl::caHide;
}

// Clearing the list also drops its selection, so a caller has to select the row's entry again,
// which ShowModel does from Model.
void TFormGUISeq::FillFrameTypeList(int32_t r)
{
    vcl::TComboBox& list = *CBF[static_cast<size_t>(r)];
    list.ClearItems();
    for (const std::string& name : Model.FrameTypeNames)
        list.AddItem(SeqText(name));
}

void TFormGUISeq::FillBinningList(int32_t r)
{
    vcl::TComboBox& list = *CBB[static_cast<size_t>(r)];
    list.ClearItems();
    for (const std::string& name : Model.BinningNames)
        list.AddItem(SeqText(name));
}

void TFormGUISeq::ShowModel()
{
    // While the flag is set the change handlers return early. Without it, the first control filled
    // would trigger ReadControls and overwrite the rest of Model with old values from controls not
    // yet reached. The previous value is kept and put back, so a nested call does not end the
    // silence too soon.
    const bool wasUpdating = std::exchange(updating_, true);
    for (int32_t r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        const TSequencerRow& row = Model.Rows[i];
        // Compares only the number of entries. New names in the same number go unnoticed here,
        // which is why SetFilterNames and SetBinningNames refill the lists themselves.
        if (CBF[i]->ItemCount() != static_cast<int32_t>(Model.FrameTypeNames.size())) FillFrameTypeList(r);
        if (CBB[i]->ItemCount() != static_cast<int32_t>(Model.BinningNames.size())) FillBinningList(r);
        CB[i]->SetChecked(row.Ticked);
        CBF[i]->SetIndexClamped(row.FrameType);
        EdN[i]->setValue(row.Count);
        EdT[i]->SetValue(row.Exposure);
        CBB[i]->SetIndexClamped(row.Binning);
        CBFoc[i]->SetChecked(row.FocusTicked);
        EdFoc[i]->SetText(SeqText(row.FocusText));
        UpdateRowLook(r);
    }
    CBRepeat.SetChecked(Model.RepeatTicked);
    EdRepeat.setValue(Model.RepeatCount);
    RBScriptExecuteAfter.setChecked(Model.ExecuteIndex == 0);
    RBScriptExecuteBefore.setChecked(Model.ExecuteIndex == 1);
    RBScriptExecuteNever.setChecked(Model.ExecuteIndex == TSequencerModel::ExecuteNever);
    CBScriptOnly.SetChecked(Model.OnlyEvery);
    EdScriptOnly.setValue(Model.OnlyEveryMinutes);
    for (size_t s = 0; s < RBScriptFile.size(); ++s)
        RBScriptFile[s]->setChecked(static_cast<int32_t>(s) == Model.ScriptIndex);
    for (size_t s = 0; s < EdScript.size(); ++s)
        EdScript[s]->SetText(SeqText(Model.ScriptFiles[s]));
    updating_ = wasUpdating;
    // These two work from Model and not from the controls, so they come last, when both agree.
    UpdateScriptPage();
    ApplyView();
}

// Reads hidden rows too, so folding rows away does not lose their contents.
void TFormGUISeq::ReadControls()
{
    for (int32_t r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        TSequencerRow& row = Model.Rows[i];
        row.Ticked = CB[i]->Checked();
        // A list without a selection reports -1; the first entry is taken instead, so that the row
        // keeps a usable index.
        row.FrameType = std::max(CBF[i]->ItemIndex(), 0);
        row.Count = EdN[i]->value();
        // The limit matches the longest exposure that the column is measured for.
        row.Exposure = std::clamp(EdT[i]->Value(), 0.0, 99999.0);
        row.Binning = std::max(CBB[i]->ItemIndex(), 0);
        row.FocusTicked = CBFoc[i]->Checked();
        row.FocusText = SeqString(EdFoc[i]->Text().toUpper());
    }
    Model.RepeatTicked = CBRepeat.Checked();
    Model.RepeatCount = EdRepeat.value();
    Model.ExecuteIndex = RBScriptExecuteAfter.isChecked() ? 0 : (RBScriptExecuteBefore.isChecked() ? 1 : 2);
    Model.OnlyEvery = CBScriptOnly.Checked();
    Model.OnlyEveryMinutes = EdScriptOnly.value();
    // If no button is checked, ScriptIndex keeps its former value.
    for (size_t s = 0; s < RBScriptFile.size(); ++s)
        if (RBScriptFile[s]->isChecked()) Model.ScriptIndex = static_cast<int32_t>(s);
    for (size_t s = 0; s < EdScript.size(); ++s)
        Model.ScriptFiles[s] = SeqString(EdScript[s]->Text());
}

void TFormGUISeq::ApplyView()
{
    // The exposure column holds the longest exposure whole in the window's
    // font; the columns right of it move along.
    const int32_t exposureWidth =
        std::max(kSeqExposureWidth, EdT[0]->WidthToShow(QString::fromLatin1(kSeqLongestExposure)));
    // Zero at the minimum width of 60; the window's own width grows by the same amount further
    // down.
    const int32_t shift = exposureWidth - kSeqExposureWidth;
    for (int32_t r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        PlaceRowRight(r, exposureWidth);
        // Rows past ShownRows() are only hidden. The focuser controls need both a shown row and
        // the focuser option.
        const bool shown = r < Model.ShownRows();
        for (QWidget* widget : std::initializer_list<QWidget*>{CB[i].get(), CBF[i].get(), EdN[i].get(),
                                                               EdT[i].get(), CBB[i].get()})
            widget->setVisible(shown);
        for (QWidget* widget :
             std::initializer_list<QWidget*>{CBFoc[i].get(), EdFoc[i].get(), ButFoc[i].get()})
            widget->setVisible(shown && Model.ShowFocuser);
    }
    // The repeat line follows the last shown row. With 5 rows it stands at 8 + 5 * 24 + 4 = 132,
    // the page is 192 high and the totals start at 196.
    const int32_t repeatY = kSeqTop + Model.ShownRows() * kSeqRowHeight + 4;
    CBRepeat.setGeometry(4, repeatY, 150, 20);
    EdRepeat.setGeometry(156, repeatY, 60, 20);
    const int32_t pageHeight = repeatY + 60;
    const int32_t below = pageHeight + 4;
    const QRect totals = PlaceTotals(below);
    // A large font widens the window as far as its totals need.
    const int32_t width = std::max((Model.ShowFocuser ? kSeqWidth : kSeqWidth - kSeqFocusWidth) + shift,
                                   totals.right() + 1 + kSeqTotalsGap);
    PGSeq.setGeometry(0, 0, width, pageHeight);
    // The buttons stand beside the totals where the window leaves them room,
    // else in a row of their own below them.
    const int32_t buttonsLeft = width - 250;
    // At a width of 470 the buttons begin at 220, so they stay beside the totals only if these end
    // before 216. Otherwise they would cover the time value and move below it.
    const int32_t buttonsTop =
        buttonsLeft > totals.right() + kSeqTotalsGap ? below : totals.bottom() + kSeqTotalsGap;
    ButOpenSeq.setGeometry(buttonsLeft, buttonsTop, 56, 24);
    ButSaveSeq.setGeometry(width - 190, buttonsTop, 56, 24);
    ButPreview.setGeometry(width - 130, buttonsTop, 60, 24);
    ButMenu.setGeometry(width - 66, buttonsTop, 60, 24);
    ButMore.setGeometry(width - 66, buttonsTop + 26, 60, 24);
    ButMore.SetIconName(Model.Extended ? "32_MenuUp" : "31_MenuDown");
    EnableFocuser1.SetChecked(Model.ShowFocuser);
    EnableScript1.SetChecked(Model.ShowScript);
    PGSeq.setTabVisible(kPageScript, Model.ShowScript);
    // The 56 cover both button lines: the lower one starts 26 down and is 24 high, which makes 50,
    // and 6 remain as a margin. Totals taller than that in a large font set the height instead.
    setFixedSize(width, std::max(buttonsTop + 56, totals.bottom() + kSeqTotalsGap));
}

QRect TFormGUISeq::PlaceTotals(int32_t top)
{
    // The values begin two blanks after the widest caption the labels show,
    // idle or running, and are as wide as a long time text, in the window's
    // font and language: a caption never runs into its value.
    const QFontMetrics metrics(LabTimeCaption.font());
    // Measures the idle and the running captions together with those now shown, so the values do
    // not jump sideways when a run starts or ends.
    int32_t captions = 0;
    for (const QString& text :
         {LabNumCaption.text(), LabTimeCaption.text(), SeqText(kSeqNumCaption), SeqText(kSeqTimeCaption),
          SeqText(kSeqNumRunCaption), SeqText(kSeqTimeRunCaption)})
        captions = std::max(captions, metrics.horizontalAdvance(text) + 1);
    const int32_t valueLeft = kSeqTotalsLeft + captions + metrics.horizontalAdvance(QStringLiteral("  "));
    const int32_t valueWidth = metrics.horizontalAdvance(QStringLiteral("999h 59' + Scr.")) + 4;
    // At least 18 high, and more where the font needs it, so that large text is not cut off.
    const int32_t line = std::max(18, metrics.height());
    LabNumCaption.setGeometry(kSeqTotalsLeft, top, captions, line);
    LabNum.setGeometry(valueLeft, top, valueWidth, line);
    LabTimeCaption.setGeometry(kSeqTotalsLeft, top + line + 2, captions, line);
    LabTime.setGeometry(valueLeft, top + line + 2, valueWidth, line);
    // Spans from the first caption's upper left corner to the time value's lower right one.
    // ApplyView takes its right and bottom edges to size the window and place the buttons.
    return LabNumCaption.geometry().united(LabTime.geometry());
}

void TFormGUISeq::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    // The measured widths belong to the old font, so the layout is worked out anew.
    if (event->type() == QEvent::FontChange) ApplyView();
}

void TFormGUISeq::UpdateRowLook(int32_t r)
{
    const auto i = static_cast<size_t>(r);
    const TSequencerRow& row = Model.Rows[i];
    const QPalette normal = palette();
    QPalette off = normal;
    // Gives an unticked row a greyed look by palette alone. Its controls stay enabled, so a row
    // can be prepared before it is ticked.
    off.setColor(QPalette::Base, normal.color(QPalette::Button));
    off.setColor(QPalette::Text, normal.color(QPalette::Disabled, QPalette::Text));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{CBF[i].get(), EdN[i].get(), EdT[i].get(), CBB[i].get()})
        widget->setPalette(row.Ticked ? normal : off);
    // The focus edit needs both ticks, the row's and its own, to look active.
    QPalette focus = row.Ticked && row.FocusTicked ? normal : off;
    if (row.Ticked && row.FocusTicked) {
        const int32_t code = TSequencerModel::FocusPositionOf(row.FocusText);
        // Only these codes get the autofocus tint; any other position keeps the normal background.
        if (code == 99999 || (code >= 99000001 && code <= 99999000)) {
            const QColor window = normal.color(QPalette::Base);
            // The colour is packed with red in the lowest byte, then green, then blue: red 255,
            // green 128, blue 0 gives 0x0080FF. It is unpacked in the same order below; swapping
            // the ends would exchange red and blue.
            const uint32_t tint = TSequencerModel::AutofocusTint(
                static_cast<uint32_t>(window.red() | window.green() << 8 | window.blue() << 16),
                row.FocusText);
            focus.setColor(QPalette::Base,
                           QColor(static_cast<int>(tint & 0xFF), static_cast<int>((tint >> 8) & 0xFF),
                                  static_cast<int>((tint >> 16) & 0xFF)));
        }
    }
    EdFoc[i]->setPalette(focus);
}

void TFormGUISeq::UpdateScriptPage()
{
    // With "never" the timing and file controls are disabled but keep their values. Otherwise only
    // the edit of the chosen source is enabled, and the minutes only when "Only every" is ticked.
    const bool never = Model.ExecuteIndex == TSequencerModel::ExecuteNever;
    CBScriptOnly.setEnabled(!never);
    EdScriptOnly.setEnabled(!never && Model.OnlyEvery);
    LabScriptMin.setEnabled(!never && Model.OnlyEvery);
    for (size_t s = 0; s < EdScript.size(); ++s)
        EdScript[s]->setEnabled(!never && Model.ScriptIndex == static_cast<int32_t>(s));
    LabScriptCurrent.setEnabled(Model.ScriptIndex == TSequencerModel::CurrentScriptSource);
}

void TFormGUISeq::RowChanged(bool resetsCaption)
{
    // ShowModel is filling the controls, and reading them now would mix old and new values.
    if (updating_) return;
    ReadControls();
    // The handlers do not say which row changed, so the look of each is set again. It is taken
    // from Model, hence after ReadControls.
    for (int32_t r = 0; r < kRows; ++r)
        UpdateRowLook(r);
    // An edited sequence no longer matches the file named in the caption. Focus text changes pass
    // false and leave the name standing.
    if (resetsCaption) ResetCaption();
    UpdateTotals();
}

void TFormGUISeq::ResetCaption()
{
    if (!FileCaption) return;
    FileCaption = false;
    vcl::TForm::SetCaption(kSeqCaption);
}

void TFormGUISeq::UpdateTotals()
{
    int32_t frames = 0;
    int32_t seconds = 0;
    Model.Totals(frames, seconds);
    // During a run the labels show the current image and time, set by ShowProgress and
    // SetTimeText, and must not be overwritten with the planned totals.
    if (running_) return;
    LabNum.SetText(QString::number(frames));
    LabTime.SetText(SeqText(Model.TotalTimeText()));
    if (ShownOnce && OnTotals) OnTotals(frames);
}

bool TFormGUISeq::LoadFromFile(const std::string& fileName)
{
    ReadControls();
    const TSequenceLoad result = Model.LoadFromFile(fileName);
    // A file of another kind is refused as audibly as one of the wrong length.
    if (result == TSequenceLoad::BadLength || result == TSequenceLoad::NotASequence) vcl::Beep();
    // Any result but Loaded leaves the controls and the caption as they were.
    if (result != TSequenceLoad::Loaded) return false;
    ShowModel();
    UpdateTotals();
    vcl::TForm::SetCaption(SeqText(std::string(kSeqCaption) + " - " + SeqBaseName(fileName)));
    FileCaption = true;
    return true;
}

bool TFormGUISeq::SaveToFile(const std::string& fileName)
{
    ReadControls();
    Model.SaveToFile(fileName);
    vcl::TForm::SetCaption(SeqText(std::string(kSeqCaption) + " - " + SeqBaseName(fileName)));
    FileCaption = true;
    return true;
}

void TFormGUISeq::BuildSequence(TASequence& sequence)
{
    // Takes in the latest edits, so the sequence built is the one the window shows.
    ReadControls();
    Model.BuildSequence(sequence, GlobalOptions.ScriptDir());
}

bool TFormGUISeq::AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                         const std::string& focusText)
{
    // ShowModel below rewrites all controls from Model, so pending edits must be in Model before
    // the row is added. When no row can be added, the window is left alone.
    ReadControls();
    if (!Model.AddRow(filterText, count, exposure, binning, focusText)) return false;
    ShowModel();
    UpdateTotals();
    return true;
}

void TFormGUISeq::ClearRows()
{
    ReadControls();
    Model.ClearRows();
    ShowModel();
    UpdateTotals();
}

void TFormGUISeq::SetRepeat(int32_t n)
{
    ReadControls();
    Model.SetRepeat(n);
    ShowModel();
    UpdateTotals();
}

void TFormGUISeq::ShowScriptPage()
{
    if (Model.ShowScript) PGSeq.SetActivePageIndex(kPageScript);
}

void TFormGUISeq::SetRunning(bool running)
{
    // A repeated call with the same state does nothing, so the labels of a run in progress are not
    // cleared again.
    if (running == running_) return;
    ReadControls();
    running_ = running;
    if (running) {
        // Stores the settings as they stand when the run starts, without waiting for the window to
        // close.
        Model.StoreSettings(GlobalOptions.Sequencer);
        LabNumCaption.SetText(kSeqNumRunCaption);
        LabTimeCaption.SetText(kSeqTimeRunCaption);
        LabNum.SetText("");
    } else {
        LabNumCaption.SetText(kSeqNumCaption);
        LabTimeCaption.SetText(kSeqTimeCaption);
    }
    LabArrow.setVisible(running);
    // Disabling the page locks the rows and also serves as the run check in ButOpenSeqClick and
    // ButPreviewClick, which test whether it is enabled.
    TSSetup.setEnabled(!running);
    ButOpenSeq.setEnabled(!running);
    ButPreview.setEnabled(!running);
    ButMore.setVisible(!running);
    EnableFocuser1.SetEnabled(!running);
    CreateScript1.SetEnabled(!running);
    // Works only because running_ is already false here; UpdateTotals would otherwise return
    // before restoring the planned figures.
    if (!running) UpdateTotals();
}

void TFormGUISeq::ShowProgress(const std::string& text, const TASequence& sequence)
{
    // This text is a command and not a message: it empties the log and leaves the status and the
    // arrow alone. An empty text does the reverse, moving both without a log line.
    if (text == "<reset>") {
        MemoLog.clear();
        return;
    }
    if (!text.empty()) {
        LogWrite(LogSequencer, text, false);
        std::string line = text;
        // The window's log gets the time of day added, except on the autosave notice; the device
        // log receives the bare text.
        if (text.find("Autosave not enabled") == std::string::npos)
            line += "  " + SeqString(QTime::currentTime().toString("hh:mm:ss"));
        MemoLog.appendPlainText(SeqText(line));
    }
    LabNum.SetText(SeqText(sequence.StatusText()));
    // The clamp keeps the arrow on an existing row whatever the sequence reports. Row 2, counted
    // from 0, puts it at 8 + 2 * 24 = 56, level with that row's controls.
    const int32_t row = std::clamp(static_cast<int32_t>(sequence.CurrentRow()), 0, kRows - 1);
    LabArrow.setGeometry(0, kSeqTop + row * kSeqRowHeight, 14, 20);
}

void TFormGUISeq::SetTimeText(const std::string& text)
{
    LabTime.SetText(SeqText(text));
}

void TFormGUISeq::SetBinningNames(const std::vector<std::string>& names)
{
    // Saves the selections first, because refilling clears them; ShowModel then selects them again
    // from Model.
    ReadControls();
    Model.SetBinningNames(names);
    for (int32_t r = 0; r < kRows; ++r)
        FillBinningList(r);
    ShowModel();
}

void TFormGUISeq::SetFilterNames()
{
    const TFilterWheelOptions& wheel = GlobalOptions.FilterWheel;
    const std::vector<std::string> names = {wheel.FN1, wheel.FN2,  wheel.FN3,  wheel.FN4,
                                            wheel.FN5, wheel.FN6,  wheel.FN7,  wheel.FN8,
                                            wheel.FN9, wheel.FN10, wheel.FN11, wheel.FN12};
    // The frame type choices go into Model before it learns the new names, since the lists lose
    // their selection in the refill below.
    ReadControls();
    Model.SetFilterNames(names, wheel.FilterCount);
    for (int32_t r = 0; r < kRows; ++r)
        FillFrameTypeList(r);
    ShowModel();
}

std::string TFormGUISeq::ScriptFileName() const
{
    return Model.ScriptFileName(GlobalOptions.ScriptDir());
}

bool TFormGUISeq::QuickRepeat(const void* owner)
{
    // Asked before the timer is started again, or the click would be measured against itself. The
    // timer is keyed by the button, and a quick second click on it opens no menu.
    const bool quick = clickTimer_.IsQuickRepeat(owner);
    clickTimer_.Start(owner);
    return quick;
}

void TFormGUISeq::ButOpenSeqClick()
{
    if (!TSSetup.isEnabled()) return;
    vcl::TFileDialogParams params;
    params.Filter = kSeqFilter;
    params.InitialDir = GlobalOptions.SequenceDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    LoadFromFile(params.FileName);
}

void TFormGUISeq::ButSaveSeqClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kSeqFilter;
    params.InitialDir = GlobalOptions.SequenceDir();
    params.DefaultExt = "txt";
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    SaveToFile(params.FileName);
}

void TFormGUISeq::ButMenuClick()
{
    if (QuickRepeat(&ButMenu)) return;
    // Set each time the menu opens, because SetRunning looks only at the run and not at whether
    // the sequence has become empty.
    CreateScript1.SetEnabled(!running_ && !Model.IsEmpty());
    const QPoint at = ButMenu.mapToGlobal(QPoint(0, ButMenu.height()));
    PMSeq.Popup(at.x(), at.y());
}

void TFormGUISeq::ButFoc0Click(int32_t row)
{
    vcl::TButton& button = *ButFoc[static_cast<size_t>(row)];
    if (QuickRepeat(&button)) return;
    // All rows share one focus menu, so the row is remembered here for the item's handler.
    focusRow_ = row;
    const QPoint at = button.mapToGlobal(QPoint(0, button.height()));
    PMFocus.Popup(at.x(), at.y());
}

void TFormGUISeq::MenuAbsolutePos1Click(vcl::TComponent* sender)
{
    const auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (item == nullptr) return;
    const auto r = static_cast<size_t>(std::clamp(focusRow_, 0, kRows - 1));
    const std::string current = SeqString(EdFoc[r]->Text());
    // A positive start from the row's present text is used without asking. If it is 2500,
    // "Autofocus at position" writes "AF 2500" straight away.
    int32_t p = TSequencerModel::FocusMenuStart(current);
    const bool asksPosition = item == &MenuAutofocusPos1 || item == &MenuAbsolutePos1;
    if (p <= 0) {
        p = 1000;
        // Without a usable position 1000 is the proposal. The two position items ask for it, plain
        // autofocus needs none, and the exposure item has its own dialog below.
        if (asksPosition) {
            TAsk1f& ask = *Ask1f();
            ask.SetupInt("Position ?", "", 1, 999999, p, 1, false, 0);
            if (ask.ShowModal() != vcl::mrOk) return;
            p = ask.IntValue;
        }
    }
    std::string text;
    if (item == &MenuAutofocus1) {
        text = "AF";
    } else if (item == &MenuAutofocusPos1) {
        text = "AF " + std::to_string(p);
    } else if (item == &MenuAutofocusPosExp1) {
        TAsk2f& ask = *Ask2f();
        ask.Setup("Initial position, Exposure time ?", 1, 999999, p, 1, 1, 30, 5, 1, false, false, false, 0);
        // Cancelling returns before anything is written, so the row keeps its former focus text.
        if (ask.ShowModal() != vcl::mrOk) return;
        text = "AF " + std::to_string(ask.IntValue1) + " " + std::to_string(ask.IntValue2);
    } else {
        text = std::to_string(p);
    }
    EdFoc[r]->SetText(SeqText(text));
    // Choosing a focus action switches it on only for a ticked row; in an unticked row just the
    // text is prepared.
    if (CB[r]->Checked()) CBFoc[r]->SetChecked(true);
    RowChanged(false);
}

void TFormGUISeq::ButMoreClick()
{
    ReadControls();
    // ApplyView takes the button's icon from this flag and the visible rows from ShownRows(), so
    // the layout has to follow the change.
    Model.Extended = !Model.Extended;
    ApplyView();
    UpdateTotals();
}

void TFormGUISeq::EnableFocuser1Click()
{
    ReadControls();
    // Hiding the columns leaves each row's focus tick and text in place, so they are back when the
    // columns are shown again.
    Model.ShowFocuser = !Model.ShowFocuser;
    ApplyView();
    UpdateTotals();
}

void TFormGUISeq::EnableScript1Click()
{
    ReadControls();
    Model.ShowScript = !Model.ShowScript;
    ApplyView();
    UpdateTotals();
}

void TFormGUISeq::ButPreviewClick()
{
    if (!TSSetup.isEnabled()) return;
    ReadControls();
    // CameraFields is an optional hook; without it the preview uses default-constructed fields.
    const TSequencerCameraFields fields = CameraFields ? CameraFields() : TSequencerCameraFields{};
    const QDateTime now = QDateTime::currentDateTime();
    // Counts days from 30 December 1899 with the time of day as a fraction: noon on 1 January 1900
    // gives 2 + 0.5 = 2.5.
    const double today = static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
                         now.time().msecsSinceStartOfDay() / 86400000.0;
    const std::vector<std::string> lines =
        SequencePreviewLines(Model, fields.Names.Template, fields.Names.Separator, fields.Exposure,
                             fields.Binning, fields.CompressedFits, today);
    QStringList text;
    for (const std::string& line : lines)
        text << SeqText(line);
    MemoPreview.SetText(text.join('\n'));
    PGSeq.SetActivePageIndex(kPagePreview);
}

void TFormGUISeq::CreateScript1Click()
{
    ReadControls();
    // The question reuses the menu caption, less its shortcut marks, so both stay the same in
    // wording.
    if (vcl::AskOkCancel(kSeqCaption, StripAmpersands(SeqString(CreateScript1.Caption())) + "?") != vcl::IDOK)
        return;
    const TSequencerCameraFields fields = CameraFields ? CameraFields() : TSequencerCameraFields{};
    const std::vector<std::string> lines = BuildSequenceScript(Model, fields.Names);
    ShowScriptWindow(this, false);
    // The window is opened first and then looked up; if there is none, the generated lines are
    // dropped.
    if (TFormScript* script = ScriptWindow()) script->SetSource(lines);
}

void TFormGUISeq::ButScriptOpen1Click(int32_t source)
{
    vcl::TFileDialogParams params;
    params.Filter = kSeqScriptFilter;
    // Only the first dialog is sent to the script folder; later ones get no folder from here. The
    // flag is set before the dialog opens, so a cancelled one counts as well.
    if (!scriptFolderUsed_) params.InitialDir = GlobalOptions.ScriptDir();
    scriptFolderUsed_ = true;
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    // The clamp matches the three edits; the fourth source has none.
    EdScript[static_cast<size_t>(std::clamp(source, 0, 2))]->SetText(
        SeqText(TSequencerModel::ScriptFileEditText(params.FileName, GlobalOptions.ScriptDir())));
}

void TFormGUISeq::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
