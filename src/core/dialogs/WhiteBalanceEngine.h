#pragma once

#include "dialogs/WeakDocument.h"
#include "vcl/ModalResult.h"

#include <array>
#include <cstdint>

namespace ov {

class TAstroDocument;

// The six numbers of the white balance dialog: coefficients R, G, B and
// biases R, G, B.
struct TWhiteBalanceEdits
{
    std::array<double, 3> Coefficients{1.0, 1.0, 1.0};
    std::array<double, 3> Biases{0.0, 0.0, 0.0};
};

// The white balance dialog's window as its engine drives it: six number
// edits and two groups of six radio buttons (index 5 "User defined").
class IWhiteBalanceWindow
{
public:
    virtual TWhiteBalanceEdits EditValues() = 0;
    virtual void ShowCoefficients(const std::array<double, 3>& values) = 0;
    virtual void ShowBiases(const std::array<double, 3>& values) = 0;
    // The checked button of each group, 0..5.
    virtual int32_t AlgorithmIndex() = 0;
    virtual int32_t BiasIndex() = 0;
    // Checks "User defined" of a group (its click handler then finds no
    // focused button of the group and does nothing).
    virtual void CheckUserAlgorithm() = 0;
    virtual void CheckUserBias() = 0;
    // The edits of a group in dark blue (user defined) or the window-text
    // colour.
    virtual void ShowUserColours(bool coefficients, bool biases) = 0;
    virtual void ShowCompareButton(bool visible) = 0;
    virtual void SetBiasIncrement(double increment) = 0;
    // The dialog ends as Cancel (its document went away).
    virtual void EndAsCancel() = 0;

protected:
    ~IWhiteBalanceWindow() = default;
};

// The white balance dialog without its window: each choice recomputes the
// document's image from its undo image (TAImage::WhiteBalance) and shows the
// coefficients and biases used, unless the group is "User defined"; what the
// user typed last is kept and comes back with "User defined". Without a
// document it only collects the parameters. The document is held weakly:
// once it has closed, the next use ends the dialog as Cancel and touches
// nothing.
class TWhiteBalanceEngine
{
public:
    static constexpr int32_t kUserDefined = 5;

    explicit TWhiteBalanceEngine(IWhiteBalanceWindow& window) : window_(window) {}

    // The values the user typed last (1, 1, 1 and 0, 0, 0 at first).
    TWhiteBalanceEdits User;
    // The views show the undo image.
    bool Comparing = false;

    void Bind(TAstroDocument* document) { document_.Bind(document); }
    // The bound document while it is open, else null.
    TAstroDocument* Document() const { return document_.Get(); }
    // The bound document has closed: the dialog ends as Cancel and nothing
    // is touched; true then. Every handler asks first.
    bool Lost();

    void FormShow();
    // A radio button of a group was clicked; only a user's click (a button
    // of the group focused) acts.
    void AlgorithmClicked(bool groupFocused, bool editFocused);
    void BiasClicked(bool groupFocused, bool editFocused);
    // An edit of a group changed; only a typed change (focused) acts.
    void CoefficientEdited(bool focused);
    void BiasEdited(bool focused);
    void ButCompareClick();

    // Algorithm + 1, coefficients R, G, B (-1 each unless user defined), bias
    // algorithm + 1, biases R, G, B (likewise).
    std::array<double, 8> GetParameters();

    // The spin step of the bias edits for the largest absolute bias.
    static double BiasIncrement(double largest);

private:
    void Compute();
    void ShowColours();

    IWhiteBalanceWindow& window_;
    TWeakDocument document_;
};

// The modal white balance dialog as the command layer reaches it (made once
// through vcl::TFormFactory<IFormWhiteBalance>, kept for the run).
class IFormWhiteBalance
{
public:
    virtual ~IFormWhiteBalance() = default;

    // Binds Document (or none), centres over the owner the first time and
    // shows the dialog modally.
    virtual vcl::TModalResult ShowFor(TAstroDocument* document) = 0;
    virtual std::array<double, 8> GetParameters() = 0;
};

// The white balance dialog on Document (an undo level prepared by the
// caller); the modal result, Cancel when no dialog can be made.
vcl::TModalResult ShowWhiteBalance(TAstroDocument* document);
// The dialog without a document, only to collect the parameters of a
// recorded operation: true on OK, with the eight values in Parameters.
bool AskWhiteBalanceParameters(std::array<double, 8>& parameters);

} // namespace ov
