#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/PasteIntoEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"

#include <QImage>

namespace ov {

// The paste-into dialog ("Paste into image"): the stored picture's
// lower-left corner, opacity, offset and combine mode; the joystick picture
// moves the picture by dragging or one pixel per click. The result follows
// every change.
class TFormPasteInto : public TLiveFilterForm
{
public:
    explicit TFormPasteInto(QWidget* parent = nullptr);

    vcl::TLabel Label1{&GroupBox1};
    TNumEdit EdX{&GroupBox1};
    TNumEdit EdY{&GroupBox1};
    TXMButton ButGetXY{&GroupBox1};
    vcl::TLabel LabOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};
    vcl::TLabel LabOffset{&GroupBox1};
    TNumEdit EdOffset{&GroupBox1};
    vcl::TLabel LabMode{&GroupBox1};
    vcl::TComboBox CbMode{&GroupBox1};
    vcl::TPaintBox ImageJoystick{&GroupBox1};

    // An edit or the mode changed: the result follows when the user made
    // the change and no joystick drag is going on.
    void ParameterChange(QWidget& control);
    void ButGetXYClick();
    void ImageJoystickMouseDown(int32_t x, int32_t y);
    void ImageJoystickMouseMove(int32_t x, int32_t y);
    void ImageJoystickMouseUp(int32_t x, int32_t y);

    void SetDocument(const TLiveLaunch& launch) override;

    bool Dragging = false;
    bool Moved = false;

    TPasteIntoEngine Engine{this, *this};

protected:
    void FormShow() override;
    int32_t ListIndex(int32_t index) override;

private:
    void MoveTo(const TPastePlacement& at);
    void PaintJoystick();

    QImage joystick_;
    bool shown_ = false;
    int32_t pressX_ = 0, pressY_ = 0;
    int32_t startX_ = 0, startY_ = 0;
};

// The open PasteInto dialog, null while none is open.
inline TFormPasteInto* FormPasteInto()
{
    return dynamic_cast<TFormPasteInto*>(LiveDialog(TLiveDialog::PasteInto));
}

} // namespace ov
