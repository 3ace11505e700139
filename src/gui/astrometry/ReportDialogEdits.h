#pragma once

#include "ui/TNumEdit.h"
#include "vcl/TEdit.h"

#include <cstdint>

namespace ov {

// The edits the report and calibration dialogs share.

// A number edit with its bounds, start value and decimals (whole numbers
// for 0 decimals; one step is one unit of the last decimal).
void SetupDialogNumber(TNumEdit& edit, double minimum, double maximum, double value, int32_t decimals);

// The value of a number edit from a const dialog (reading it limits it to
// its bounds, which does not change what the dialog holds).
double EditNumber(const TNumEdit& edit);
int32_t EditWhole(const TNumEdit& edit);

// Keeps the degrees of right ascension and declination and their texts in
// step: a new number writes its text ("hh mm ss.sss", "+dd mm ss.ss"); a
// typed text is read with the other one as a coordinate pair and, when that
// works, sets its number to 1e-6 degrees.
void BindCoordinateEdits(TNumEdit& ra, vcl::TEdit& raText, TNumEdit& dec, vcl::TEdit& decText);

} // namespace ov
