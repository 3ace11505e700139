#pragma once

#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <QWidget>

namespace ov {

// The question "Save changes to disk ?" of a modified window that closes. The
// caller captions it with the window's name, disables "Save" when the
// content cannot be saved where it came from, shows it modally and acts on
// the result: OK saves (in place when SaveInPlace, else under a new name),
// No closes without saving, Cancel keeps the window open. Keys: S saves
// (or "Save as .." while "Save" is disabled), N does not, Esc cancels.
class TFormSave : public vcl::TForm
{
public:
    explicit TFormSave(QWidget* parent = nullptr);

    vcl::TLabel Image1{this};
    vcl::TLabel LabMsg{this};
    QWidget BotPanel{this};
    vcl::TButton ButSaveAs{&BotPanel};
    vcl::TButton ButSave{&BotPanel};
    vcl::TButton ButCancel{&BotPanel};
    vcl::TButton ButDontSave{&BotPanel};
    TQKLang QKLang1{this};

    // The answer was "Save" rather than "Save as ..".
    bool SaveInPlace = false;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyPress(char16_t& key) override;
};

// The one save question of the program, made at start; null before.
TFormSave* FormSave();

} // namespace ov
