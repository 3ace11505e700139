#pragma once

#include "documents/forms/IFormFindStars.h"

namespace ov {

// The Find stars dialog where no window can be shown (a run without windows,
// or a program whose dialog is not installed): it keeps the values a search
// reads and refuses to be shown, so searches that ask are cancelled and
// searches that do not ask run with its values.
class TFindStarsSettingsForm : public IFormFindStars
{
public:
    // The values the dialog starts with: the star options, and the dialog's
    // own upper limits.
    TFindStarsSettingsForm();

    TFindStarsSettings Values;

    TFindStarsSettings Settings() const override { return Values; }
    bool KeepCurrentStars() const override { return false; }
    void ShowCurrentButton(bool, int32_t) override {}
    void SetCount(int32_t count) override { Values.Count = count; }
    vcl::TModalResult ShowModal() override { return vcl::mrCancel; }
};

// The dialog, made on first use; the settings-only form stands in when no
// factory makes one.
IFormFindStars& EnsureFindStarsSettings();

} // namespace ov
