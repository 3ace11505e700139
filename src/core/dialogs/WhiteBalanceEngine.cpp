/*
 * Runs the white balance dialog: a click or a typed number recomputes the document's image and the
 * edits then show the values used. Handlers check Lost, bring the edits and radio buttons into
 * line, call Compute and finish with ShowColours. Compute starts from the undo image each time, so
 * successive choices replace one another instead of adding up. User keeps the typed numbers while
 * another algorithm fills the edits.
 */
#include "dialogs/WhiteBalanceEngine.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "imaging/WhiteBalance.h"
#include "vcl/FormFactory.h"

#include <algorithm>
#include <cmath>

namespace ov {

bool TWhiteBalanceEngine::Lost()
{
    // Gone reports a closed document only once and ends the binding. Later calls return false, but
    // Document() is then null and Compute does nothing, just as when no document was bound.
    if (!document_.Gone()) return false;
    window_.EndAsCancel();
    return true;
}

void TWhiteBalanceEngine::FormShow()
{
    Comparing = false;
    if (Lost()) return;
    Compute();
    ShowColours();
    window_.ShowCompareButton(document_.Bound());
}

void TWhiteBalanceEngine::AlgorithmClicked(bool groupFocused, bool editFocused)
{
    if (!groupFocused || Lost()) return;
    // The kept numbers must be in the edits before Compute, which reads them from there. While an
    // edit has the focus its contents are left alone, so typing is not overwritten.
    if (!editFocused && window_.AlgorithmIndex() == kUserDefined) window_.ShowCoefficients(User.Coefficients);
    Compute();
    ShowColours();
}

void TWhiteBalanceEngine::BiasClicked(bool groupFocused, bool editFocused)
{
    if (!groupFocused || Lost()) return;
    if (!editFocused && window_.BiasIndex() == kUserDefined) window_.ShowBiases(User.Biases);
    Compute();
    ShowColours();
}

void TWhiteBalanceEngine::CoefficientEdited(bool focused)
{
    if (!focused || Lost()) return;
    // The group switches to "User defined" before Compute; under another algorithm Compute would
    // write its own coefficients over the typed ones.
    if (window_.AlgorithmIndex() != kUserDefined) window_.CheckUserAlgorithm();
    User.Coefficients = window_.EditValues().Coefficients;
    Compute();
    ShowColours();
}

void TWhiteBalanceEngine::BiasEdited(bool focused)
{
    // The spin step follows the values however they changed, so it is set before the focus test.
    // Biases of -1200, 300 and 0 have 1200 as largest and give a step of 5.
    const std::array<double, 3> biases = window_.EditValues().Biases;
    double largest = 0.0;
    for (double b : biases)
        largest = std::max(largest, std::fabs(b));
    window_.SetBiasIncrement(BiasIncrement(largest));
    if (!focused || Lost()) return;
    if (window_.BiasIndex() != kUserDefined) window_.CheckUserBias();
    User.Biases = biases;
    Compute();
    ShowColours();
}

void TWhiteBalanceEngine::ButCompareClick()
{
    if (Lost()) return;
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    // Comparing only switches what the views show; the computed image stays as it is, and the
    // second click brings it back.
    Comparing = !Comparing;
    if (Comparing)
        document->ShowUndoImage();
    else
        document->UpdateAllViews();
}

std::array<double, 8> TWhiteBalanceEngine::GetParameters()
{
    const TWhiteBalanceEdits edits = window_.EditValues();
    const int32_t algorithm = window_.AlgorithmIndex();
    const int32_t bias = window_.BiasIndex();
    const bool userScales = algorithm == kUserDefined;
    const bool userBiases = bias == kUserDefined;
    // Index 2 is reported as 3 with three -1 values, "User defined" as 6 with the edits. Whether
    // the numbers count is told by the 6, not by the absence of -1, since a bias may be negative.
    return {algorithm + 1.0,
            userScales ? edits.Coefficients[0] : -1.0,
            userScales ? edits.Coefficients[1] : -1.0,
            userScales ? edits.Coefficients[2] : -1.0,
            bias + 1.0,
            userBiases ? edits.Biases[0] : -1.0,
            userBiases ? edits.Biases[1] : -1.0,
            userBiases ? edits.Biases[2] : -1.0};
}

double TWhiteBalanceEngine::BiasIncrement(double largest)
{
    if (largest >= 2000.0) return 10.0;
    if (largest >= 1000.0) return 5.0;
    if (largest >= 500.0) return 2.0;
    return 1.0;
}

void TWhiteBalanceEngine::Compute()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    const TWhiteBalanceEdits edits = window_.EditValues();
    TWhiteBalance wb;
    wb.SetBiases(static_cast<float>(edits.Biases[0]), static_cast<float>(edits.Biases[1]),
                 static_cast<float>(edits.Biases[2]));
    wb.SetScales(static_cast<float>(edits.Coefficients[0]), static_cast<float>(edits.Coefficients[1]),
                 static_cast<float>(edits.Coefficients[2]));
    const int32_t algorithm = window_.AlgorithmIndex();
    const int32_t bias = window_.BiasIndex();
    // wb goes in with the numbers of the edits and is read again afterwards for the groups that
    // are not user defined.
    document->Image->WhiteBalance(document->GetUndoImage(), algorithm, bias, wb);
    document->UpdateAllViews();
    if (algorithm != kUserDefined) window_.ShowCoefficients({wb.ScaleR, wb.ScaleG, wb.ScaleB});
    if (bias != kUserDefined) window_.ShowBiases({wb.BiasR, wb.BiasG, wb.BiasB});
    // The views have just been updated with the new image, so a running comparison is over.
    Comparing = false;
}

void TWhiteBalanceEngine::ShowColours()
{
    window_.ShowUserColours(window_.AlgorithmIndex() == kUserDefined, window_.BiasIndex() == kUserDefined);
}

vcl::TModalResult ShowWhiteBalance(TAstroDocument* document)
{
    IFormWhiteBalance* form = vcl::TFormFactory<IFormWhiteBalance>::Ensure();
    return form != nullptr ? form->ShowFor(document) : vcl::mrCancel;
}

bool AskWhiteBalanceParameters(std::array<double, 8>& parameters)
{
    IFormWhiteBalance* form = vcl::TFormFactory<IFormWhiteBalance>::Ensure();
    // Without a document Compute returns at once and the dialog only collects numbers. On anything
    // but OK the caller's array stays unchanged.
    if (form == nullptr || form->ShowFor(nullptr) != vcl::mrOk) return false;
    parameters = form->GetParameters();
    return true;
}

} // namespace ov
