/*
 * Keeps three tables for the live dialogs: the open dialog, the form class name and the factory,
 * each indexed by the numeric value of TLiveDialog. The GUI installs factories, CreateLiveDialog
 * runs one, and the new dialog enters itself through the reference that LiveDialog returns. Once a
 * dialog has closed, LiveDialogClosed brings the main window's menus up to date.
 */
#include "documents/forms/LiveDialogs.h"

#include "ui/IMainForm.h"

#include <utility>

namespace ov {

namespace {

std::array<ILiveDialog*, kLiveDialogCount>& Slots()
{
    static std::array<ILiveDialog*, kLiveDialogCount> slots{};
    return slots;
}

// Must stay in the order of TLiveDialog: HistoFilter has the value 14 and so takes the fifteenth
// name.
constexpr std::array<std::string_view, kLiveDialogCount> kClassNames{
    "TFormLowPass",  "TFormLarSek",       "TFormMultiScaleHP",   "TFormMultiLowpass",   "TFormUMask",
    "TFormFormula",  "TFormComet",        "TFormRemoveGradient", "TFormGauss",          "TFormDdp",
    "TFormGradient", "TFormIsoph",        "TFormCompress",       "TFormRemove",         "TFormHistoFilter",
    "TFormMosaic",   "TFormSaturation",   "TFormSatuAdapt",      "TFormCorrectChannel", "TFormHot",
    "TFormDenoise",  "TFormMultiDenoise", "TFormBlooming",       "TFormPasteInto",      "TFormAverage",
    "TFormMerge",    "TFormRemGradAdapt", "TFormLocalHisto",     "TFormEdgeDetection",  "TFormConv",
    "TFormDecoma",   "TFormRemoveEdge",   "TFormRemoveSpot",     "TFormWavelet",
};

constexpr std::array<TLiveDialog, kLiveDialogCount> MakeAll()
{
    std::array<TLiveDialog, kLiveDialogCount> all{};
    for (int32_t i = 0; i < kLiveDialogCount; ++i)
        all[static_cast<size_t>(i)] = static_cast<TLiveDialog>(i);
    return all;
}

constexpr std::array<TLiveDialog, kLiveDialogCount> kAll = MakeAll();

// Wavelet is 33, so the count must be 34. A kind added after it stops the build here only if this
// line names the new last kind.
static_assert(static_cast<int32_t>(TLiveDialog::Wavelet) + 1 == kLiveDialogCount);

} // namespace

ILiveDialog*& LiveDialog(TLiveDialog kind)
{
    return Slots()[static_cast<size_t>(kind)];
}

std::string_view LiveDialogClassName(TLiveDialog kind)
{
    return kClassNames[static_cast<size_t>(kind)];
}

const std::array<TLiveDialog, kLiveDialogCount>& AllLiveDialogs()
{
    return kAll;
}

namespace {

std::array<TLiveDialogFactory, kLiveDialogCount>& Factories()
{
    static std::array<TLiveDialogFactory, kLiveDialogCount> factories;
    return factories;
}

} // namespace

void SetLiveDialogFactory(TLiveDialog kind, TLiveDialogFactory factory)
{
    Factories()[static_cast<size_t>(kind)] = std::move(factory);
}

bool HasLiveDialogFactory(TLiveDialog kind)
{
    return static_cast<bool>(Factories()[static_cast<size_t>(kind)]);
}

ILiveDialog* CreateLiveDialog(TLiveDialog kind)
{
    const TLiveDialogFactory& factory = Factories()[static_cast<size_t>(kind)];
    // Calling an empty std::function would throw, so a kind without a factory gives null.
    return factory ? factory() : nullptr;
}

void LiveDialogClosed(TAstroDocument* document)
{
    IMainForm* main = ApplicationMainForm();
    if (main == nullptr || document == nullptr) return;
    main->UpdateImageMenus(document);
    main->UpdateUndoMenus(document);
}

} // namespace ov
