#pragma once

#include "base/TickTimer.h"
#include "devicewindows/SequenceScript.h"
#include "devicewindows/TSequencerModel.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TASequence;

// What the sequencer reads of the camera window: the naming fields the
// preview and the generated script use, the exposure and binning of the
// example preview, and whether frames are saved as compressed FITS.
struct TSequencerCameraFields
{
    TSequenceScriptNames Names;
    double Exposure = 1.0;
    int32_t Binning = 0;
    bool CompressedFits = false;
};

// "Sequencer": the editor of the simple exposure sequence (nine rows, a
// repeat and a script hook), its sequence files, the file-name preview and
// the log of a running sequence. The camera window makes it once, opens it
// with its sequencer button and starts sequences from it (BuildSequence).
// The rows live in Model; the controls show it and every change goes back
// into it.
class TFormGUISeq : public vcl::TForm
{
public:
    static constexpr int32_t kPageSetup = 0;
    static constexpr int32_t kPageScript = 1;
    static constexpr int32_t kPagePreview = 2;
    static constexpr int32_t kPageLog = 3;
    static constexpr int32_t kRows = TSequencerModel::RowCount;

    explicit TFormGUISeq(QWidget* parent = nullptr);
    ~TFormGUISeq() override;

    TSequencerModel Model;
    // Set at the first showing; the camera window places the window beside
    // itself then.
    bool ShownOnce = false;
    bool FileCaption = false;

    TPageControl PGSeq{this};
    QWidget TSSetup;
    QWidget TSScript;
    QWidget TSPreview;
    QWidget TSLog;
    // Rows (controls of row r at index r).
    std::array<std::unique_ptr<vcl::TCheckBox>, kRows> CB;
    std::array<std::unique_ptr<vcl::TComboBox>, kRows> CBF;
    std::array<std::unique_ptr<QSpinBox>, kRows> EdN;
    std::array<std::unique_ptr<TNumEdit>, kRows> EdT;
    std::array<std::unique_ptr<vcl::TComboBox>, kRows> CBB;
    std::array<std::unique_ptr<vcl::TCheckBox>, kRows> CBFoc;
    std::array<std::unique_ptr<vcl::TEdit>, kRows> EdFoc;
    std::array<std::unique_ptr<vcl::TButton>, kRows> ButFoc;
    vcl::TLabel LabArrow{&TSSetup};
    vcl::TCheckBox CBRepeat{&TSSetup};
    QSpinBox EdRepeat{&TSSetup};
    vcl::TLabel LabNumCaption{this};
    vcl::TLabel LabNum{this};
    vcl::TLabel LabTimeCaption{this};
    vcl::TLabel LabTime{this};
    vcl::TButton ButOpenSeq{this};
    vcl::TButton ButSaveSeq{this};
    vcl::TButton ButMenu{this};
    TXMButton ButMore{this};
    vcl::TButton ButPreview{this};
    // Script page.
    QRadioButton RBScriptExecuteAfter{&TSScript};
    QRadioButton RBScriptExecuteBefore{&TSScript};
    QRadioButton RBScriptExecuteNever{&TSScript};
    vcl::TCheckBox CBScriptOnly{&TSScript};
    QSpinBox EdScriptOnly{&TSScript};
    vcl::TLabel LabScriptMin{&TSScript};
    std::array<std::unique_ptr<QRadioButton>, 4> RBScriptFile;
    std::array<std::unique_ptr<vcl::TEdit>, 3> EdScript;
    std::array<std::unique_ptr<vcl::TButton>, 3> ButScriptOpen;
    vcl::TLabel LabScriptCurrent{&TSScript};
    vcl::TMemo MemoPreview{&TSPreview};
    vcl::TMemo MemoLog{&TSLog};
    // The window's menu and a row's focus menu.
    vcl::TPopupMenu PMSeq{this};
    vcl::TMenuItem EnableFocuser1{this};
    vcl::TMenuItem EnableScript1{this};
    vcl::TMenuItem CreateScript1{this};
    vcl::TPopupMenu PMFocus{this};
    vcl::TMenuItem MenuAutofocus1{this};
    vcl::TMenuItem MenuAutofocusPos1{this};
    vcl::TMenuItem MenuAutofocusPosExp1{this};
    vcl::TMenuItem MenuAbsolutePos1{this};

    // The camera window's fields, asked for when the preview or a script is made.
    std::function<TSequencerCameraFields()> CameraFields;
    // Told the total number of frames after every change (once shown).
    std::function<void(int32_t frames)> OnTotals;

    // --- Operations ---
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName);
    void BuildSequence(TASequence& sequence);
    bool AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                const std::string& focusText);
    void ClearRows();
    void SetRepeat(int32_t n);
    bool IsEmpty() const { return Model.IsEmpty(); }
    bool UsesFilterWheel() const { return Model.UsesFilterWheel(); }
    bool UsesFocuser() const { return Model.UsesFocuser(); }
    bool ScriptEnabled() const { return Model.ScriptEnabled(); }
    void ShowScriptPage();
    void SetRunning(bool running);
    bool Running() const { return running_; }
    void ShowProgress(const std::string& text, const TASequence& sequence);
    void SetTimeText(const std::string& text);
    void SetBinningNames(const std::vector<std::string>& names);
    // From the filter-wheel options.
    void SetFilterNames();
    std::string ScriptFileName() const;
    void ResetCaption();
    void UpdateTotals();

    // --- Handlers ---
    void ButOpenSeqClick();
    void ButSaveSeqClick();
    void ButMenuClick();
    void ButFoc0Click(int32_t row);
    void MenuAbsolutePos1Click(vcl::TComponent* sender);
    void ButMoreClick();
    void EnableFocuser1Click();
    void EnableScript1Click();
    void ButPreviewClick();
    void CreateScript1Click();
    void ButScriptOpen1Click(int32_t source);

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    // A new font lays the window out again, the totals' values clear of
    // their captions.
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void MakeRow(int32_t r);
    // Row R's exposure edit ExposureWidth wide and the controls right of it.
    void PlaceRowRight(int32_t r, int32_t exposureWidth);
    void ConnectControls();
    void FillFrameTypeList(int32_t r);
    void FillBinningList(int32_t r);
    // The model into the controls and back.
    void ShowModel();
    void ReadControls();
    void ApplyView();
    // The totals' captions and values, the first row at Top; the room they take.
    QRect PlaceTotals(int32_t top);
    void UpdateRowLook(int32_t r);
    void UpdateScriptPage();
    // A change of a row (or the repeat) by the user.
    void RowChanged(bool resetsCaption);
    bool QuickRepeat(const void* owner);

    bool updating_ = false;
    bool running_ = false;
    int32_t focusRow_ = 0;
    TTickTimer clickTimer_;
    bool scriptFolderUsed_ = false;
};

// The camera window's sequencer; null before it is made.
TFormGUISeq* FormGUISeq();

} // namespace ov
