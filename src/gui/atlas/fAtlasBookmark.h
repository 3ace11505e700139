#pragma once

#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// "Add bookmark": the name of a new bookmark of the star atlas and what it
// keeps (the centre, the field, the date). Made for each use, so the boxes
// always start with the centre and the field checked; the atlas window sets
// the three captions before it shows the dialog modally.
//
//   TFormAtlasBookmark* dialog = vcl::CreateForm<TFormAtlasBookmark>(atlas);
//   dialog->CBCoords.SetText("Coordinates: ...");
//   if (dialog->ShowModal() == vcl::mrOk) AddBookmark(chart, name, ...);
class TFormAtlasBookmark : public vcl::TForm
{
public:
    explicit TFormAtlasBookmark(QWidget* parent = nullptr);
    ~TFormAtlasBookmark() override;

    TQKLang QKLang1{this};
    vcl::TGroupBox GroupBox1{this};
    vcl::TLabel LabName{&GroupBox1};
    vcl::TEdit EdName{&GroupBox1};
    TMyChkBox CBCoords{&GroupBox1};
    TMyChkBox CBField{&GroupBox1};
    TMyChkBox CBTime{&GroupBox1};
    vcl::TButton ButOk{this};
    vcl::TButton ButCa{this};

    // The handlers, public for the tests that press them.
    // Also the check boxes' click: OK needs a name and something to keep.
    void EdNameChange();
    void ButOkClick();

protected:
    void FormCreate() override;
    void FormKeyPress(char16_t& key) override;
};

// The dialog while it exists; null otherwise.
TFormAtlasBookmark* FormAtlasBookmark();

} // namespace ov
