/*
 * Prepares and reads number edits, and ties a pair of coordinate numbers to their texts through
 * change handlers. The handlers run in both directions and share one flag, which stops a change
 * made by one of them from setting off another. They hold the edits by reference, so all four must
 * live as long as the handlers can fire.
 */
#include "astrometry/ReportDialogEdits.h"

#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <memory>

namespace ov {

void SetupDialogNumber(TNumEdit& edit, double minimum, double maximum, double value, int32_t decimals)
{
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    // Two decimals give a step of 0.01, none a step of 1. The value is set last, once the bounds
    // and decimals are in place.
    edit.Increment = decimals == 0 ? 1.0 : std::pow(10.0, -decimals);
    edit.AlwaysInteger = decimals == 0;
    edit.SetDecimals(decimals);
    edit.SetValue(value);
}

double EditNumber(const TNumEdit& edit)
{
    return const_cast<TNumEdit&>(edit).GetValue();
}

int32_t EditWhole(const TNumEdit& edit)
{
    return const_cast<TNumEdit&>(edit).GetIntValue();
}

void BindCoordinateEdits(TNumEdit& ra, vcl::TEdit& raText, TNumEdit& dec, vcl::TEdit& decText)
{
    // One guard for the four edits: a number written from a text must not
    // rewrite the text being typed.
    auto busy = std::make_shared<bool>(false);
    auto numberToText = [busy](TNumEdit& number, vcl::TEdit& text, bool isRa) {
        if (*busy) return;
        *busy = true;
        const double value = number.GetValue();
        text.SetText(QString::fromStdString(isRa ? RAToText(value) : DecToText(value)));
        *busy = false;
    };
    ra.OnChange = [numberToText, &ra, &raText](vcl::TComponent*) { numberToText(ra, raText, true); };
    dec.OnChange = [numberToText, &dec, &decText](vcl::TComponent*) { numberToText(dec, decText, false); };
    auto textToNumber = [busy, &ra, &raText, &dec, &decText](bool isRa) {
        if (*busy) return;
        double r = 0;
        double d = 0;
        // Both texts must parse together, so a half-typed coordinate leaves the numbers alone.
        // Only the number of the text being typed is written, though both were read.
        if (!ParseRADecText((raText.Text() + " " + decText.Text()).toStdString(), r, d, true)) return;
        *busy = true;
        (isRa ? ra : dec).SetValue(RoundToDecade(isRa ? r : d, -6));
        *busy = false;
    };
    raText.OnChange = [textToNumber](vcl::TComponent*) { textToNumber(true); };
    decText.OnChange = [textToNumber](vcl::TComponent*) { textToNumber(false); };
}

} // namespace ov
