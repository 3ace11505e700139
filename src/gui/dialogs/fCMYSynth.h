#pragma once

#include "dialogs/IFormCMYSynth.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TCustomControl.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <array>
#include <functional>

namespace ov {

// A 2 x 4 grid of grey cells; Level gives the grey (0..255) of cell
// (column, row), row 0 at the top, or -1 for the button face.
class TCmyCellGrid : public vcl::TCustomControl
{
public:
    explicit TCmyCellGrid(QWidget* parent) : TCustomControl(parent) { setFocusPolicy(Qt::NoFocus); }

    std::function<int32_t(int32_t column, int32_t row)> Level;

protected:
    void Paint() override;
};

// The "CMY demosaic" dialog: the synthesis method and the pattern offset,
// found with the help of the image's measured cell grid beside the grid the
// choice expects, and the luminance and chrominance options. Its controls
// keep their state between runs in the control-state store, where
// preprocessing reads them too.
class TFormCMYSynth : public vcl::TForm, public IFormCMYSynth
{
public:
    explicit TFormCMYSynth(QWidget* parent = nullptr);

    vcl::TGroupBox RGMethod{this};
    TMyRadButton RB1x1{&RGMethod};
    TMyRadButton RB1x1filt{&RGMethod};
    TMyRadButton RB2x2{&RGMethod};
    TNumEdit EdX{&RGMethod};
    TNumEdit EdY{&RGMethod};
    TCmyCellGrid DG2{&RGMethod};
    vcl::TGroupBox GroupBox1{this};
    TCmyCellGrid DG1{&GroupBox1};
    vcl::TGroupBox RGLum{this};
    TMyChkBox CbHp{&RGLum};
    TMyChkBox CBDeint{&RGLum};
    TMyChkBox CBVisu{&RGLum};
    vcl::TLabel LabHot{&RGLum};
    TNumEdit EdHot{&RGLum};
    vcl::TGroupBox GBColor{this};
    TMyChkBox CBLP{&GBColor};
    TMyChkBox CBBalance{&GBColor};
    TMyChkBox CBCurves{&GBColor};
    vcl::TLabel LabAntiAlias{&GBColor};
    TNumEdit EdAntiAlias{&GBColor};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // The measured grey levels of the image's eight cell positions; the
    // first is -1 when none was measured.
    std::array<float, 8> CellLevels{-1, -1, -1, -1, -1, -1, -1, -1};

    // IFormCMYSynth
    vcl::TModalResult Execute(TAstroDocument* document) override;
    const TCmySynthSettings& Settings() const override { return settings_; }

    // The method's limits and the expected grid.
    void RGModeClick();
    void ControlsToSettings();

protected:
    void FormCreate() override;

private:
    void ButOkClick();

    TCmySynthSettings settings_;
};

// Makes the dialog when it does not exist yet.
IFormCMYSynth* CreateFormCMYSynth();
void InstallFormCMYSynth();

} // namespace ov
