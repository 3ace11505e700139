/*
 * Builds the convolution form around its engine, with the whole layout hanging on one number: how
 * far down the kernel tools reach. On show, the engine brings up its kernel first and the grid
 * tools display it second, as they work on the engine's Grid.
 */
#include "dialogs/fConvLive.h"

namespace ov {

TFormConv::TFormConv(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Convolution");
    HelpContext = 510;
    AttachFrame(Engine);
    ButPreview.SetIconName("21_Preview");
    const int32_t toolsBottom = Tools.Place(12, 22);
    constexpr int32_t kButtonHeight = 26;
    // If the tools end at 300, the strip starts at 308, the group ends at 342, the bottom row
    // starts at 348 and the window is 380 high.
    const int32_t strip = toolsBottom + 8;
    ButPreview.setGeometry(12, strip, 100, kButtonHeight);
    ButCompare.setGeometry(120, strip, 100, kButtonHeight);
    constexpr int32_t kWidth = 582;
    GroupBox1.setGeometry(6, 4, kWidth - 12, strip + kButtonHeight + 8 - 4);
    // The grid and its tools sit in the group, over the frame's buttons.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&Tools.ValGrid, &Tools.ButReset, &Tools.ButPsf, &Tools.ButGauss,
                                         &Tools.ButTrail, &Tools.ButRevert, &Tools.ButOpen, &Tools.ButSave})
        w->raise();
    const int32_t bottom = strip + kButtonHeight + 14;
    ButHe.setGeometry(6, bottom, 80, kButtonHeight);
    ButOK.setGeometry(kWidth - 182, bottom, 80, kButtonHeight);
    ButCa.setGeometry(kWidth - 94, bottom, 88, kButtonHeight);
    setFixedSize(kWidth, bottom + kButtonHeight + 6);
}

void TFormConv::FormShow()
{
    Engine.ShowKernel();
    Tools.ShowGrid();
    Tools.ValGrid.setFocus();
}

TFormConv* FormConv()
{
    // The cast gives null when the slot is empty or holds another form type.
    return dynamic_cast<TFormConv*>(LiveDialog(TLiveDialog::Conv));
}

} // namespace ov
