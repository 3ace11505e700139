#pragma once

#include "ui/ButtonGlyphs.h"
#include "ui/ButtonLayout.h"
#include "vcl/LookControl.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TCustomControl.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>

namespace ov {

// The program's drawn buttons, check boxes and radio buttons. They look the
// same in every colour scheme and follow the look of the chosen Windows
// version (ButtonLook.h): the faces are painted by PaintButtonFace.h, the
// glyphs come from the form or by icon name from the glyph strips of the
// data module (ButtonGlyphs.h) and are re-themed when the face turns from
// light to dark or back.

// The push button of the dialogs: an owner-drawn TButton (Default, Cancel
// and ModalResult as usual) with a gradient face, an optional glyph and the
// caption.
//
//   TXMButton ok{this};
//   ok.SetBitmapKind(bkOk);      // the built-in glyph
//   ok.SetIconName("01_Help");   // or an icon of the glyph strips
//   JoinButtons(left, right);    // a strip of two (Look.h)
class TXMButton : public vcl::TButton, public vcl::ILookControl
{
public:
    explicit TXMButton(QWidget* parent = nullptr);
    ~TXMButton() override;

    // The glyph, made transparent (the colour of its top-left pixel);
    // setting one turns bkNone into bkCustom, setting an empty one bkCustom
    // into bkNone.
    const vcl::TBitmap& Bitmap() const { return bitmap_; }
    void SetBitmap(const vcl::TBitmap& bitmap);
    // No glyph, an own glyph, or a built-in one (loaded at the next paint;
    // bkHelp also takes the icon "01_Help"). Repaints when changed.
    TBitmapKind BitmapKind() const { return bitmapKind_; }
    void SetBitmapKind(TBitmapKind kind);
    // "01_Help" picks icon 1 of the glyph strips; "INV" and "INVGAMMA" keep
    // the stored glyph and re-theme it by inversion or by gamma. The glyph is
    // fetched or re-themed at the next paint.
    const std::string& IconName() const { return iconName_; }
    void SetIconName(const std::string& name);
    // Drawn pressed; repaints when changed.
    bool Down() const { return down_; }
    void SetDown(bool down);
    int32_t OffX() const { return offX_; }
    void SetOffX(int32_t offset);
    // OffX = (button width - glyph width) div 2, for the glyph held now.
    void CenterGlyph() { SetOffX((width() - bitmap_.Width()) / 2); }
    int32_t OffY() const { return offY_; }
    void SetOffY(int32_t offset);
    // No focus colour on the border.
    bool HideFocus() const { return hideFocus_; }
    void SetHideFocus(bool hide);
    // Stored only.
    bool XPMode = false;
    bool HotTrack = false;

    // Cleared by JoinButtons where buttons touch: that side is square.
    bool RoundLeft = true;
    bool RoundRight = true;
    // The arrow keys go to the button instead of moving the focus.
    bool WantArrows = false;
    // The two halves act as separate commands: a press stores SplitPress.
    bool SplitHalves = false;
    // +4 after a press on the right half, -4 on the left one; halved after
    // each paint, so the half stays lit for a few paints.
    int32_t SplitPress = 0;

    // The mouse is over the button.
    bool Hot() const { return hot_; }

    // ILookControl
    void SetEnabledLook(bool enabled) override { setEnabled(enabled); }
    bool IsLookInput() const override { return true; }
    void PrepareGlyphLook(bool speedGlyphs, bool drawnGlyphs) override;
    void RefreshDrawnButton() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Loads the built-in glyph of BitmapKind when it changed since the last
    // time (or always with Force).
    void ApplyBitmapKind(bool force);
    void ThemeGlyph();
    void PaintButton(QImage& image);

    vcl::TBitmap bitmap_;
    vcl::TBitmap greyBitmap_;
    QImage glyphImage_;
    QImage greyImage_;
    TBitmapKind bitmapKind_ = TBitmapKind::bkNone;
    TBitmapKind appliedKind_ = TBitmapKind::bkNone;
    std::string iconName_;
    bool down_ = false;
    int32_t offX_ = 0;
    int32_t offY_ = 0;
    bool hideFocus_ = false;
    bool hot_ = false;
    bool greyStale_ = true;
    bool glyphImageStale_ = true;
    vcl::TColor cachedFace_;
};

// The speed button of tool strips: a windowless button with a glyph and a
// caption. Buttons of one parent with the same non-zero GroupIndex act as a
// group: one of them is down, and with AllowAllUp none may be.
class TSMyButton : public vcl::TGraphicControl, public vcl::ILookControl
{
public:
    // 23 x 22.
    explicit TSMyButton(QWidget* parent = nullptr);

    QString Text() const override { return caption_; }
    void SetText(const QString& text) override;

    // The glyph, made transparent; invalidates.
    const vcl::TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(const vcl::TBitmap& glyph);
    // 2 with a glyph: the glyph is cut to its left half at the next paint and
    // NumGlyphs becomes 1. Values outside 1..4 are ignored.
    int32_t NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int32_t count);
    // As TXMButton::IconName.
    const std::string& IconName() const { return iconName_; }
    void SetIconName(const std::string& name);
    int32_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int32_t index);
    // Only with a GroupIndex; a down button of a group without AllowAllUp
    // stays down. Going down releases the group's other buttons.
    bool Down() const { return down_; }
    void SetDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);
    // Flat until hot or down.
    bool FlatEx() const { return flatEx_; }
    void SetFlatEx(bool flat);
    // A banded gradient face when up.
    bool Gradient() const { return gradient_; }
    void SetGradient(bool gradient);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    // -1 centres; values below -1 are refused.
    int32_t Margin() const { return margin_; }
    void SetMargin(int32_t margin);
    // -1 spreads the free space evenly.
    int32_t Spacing() const { return spacing_; }
    void SetSpacing(int32_t spacing);
    // Stored only.
    bool Flat = false;
    bool Transparent = true;
    // The face colour.
    vcl::TColor Color() const { return color_; }
    void SetColor(vcl::TColor color);

    // The state the face is painted in.
    enum TState : uint8_t
    {
        bsUp,
        bsDisabled,
        bsDown,
        bsExclusive
    };
    TState State() const { return state_; }
    bool Hot() const { return hot_; }

    // Clicks the button (OnClick) as its accelerator key does.
    void ClickByAccelerator();

    // ILookControl
    void SetEnabledLook(bool enabled) override { setEnabled(enabled); }
    void PrepareGlyphLook(bool speedGlyphs, bool drawnGlyphs) override;

protected:
    // A press released inside clicks in MouseUp, after the group's rules.
    void Click() override {}
    void Paint() override;
    void DblClick() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The group's other buttons hear that Sender went down or changed.
    void ButtonPressed(TSMyButton& sender);
    void UpdateExclusive();
    // FlatEx: hot when the widget under the pointer is this button.
    void UpdateTracking();
    void ThemeGlyph();
    bool Inside(int32_t x, int32_t y) const;

    QString caption_;
    vcl::TBitmap glyph_;
    vcl::TBitmap greyGlyph_;
    std::string iconName_;
    int32_t numGlyphs_ = 1;
    int32_t groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flatEx_ = false;
    bool gradient_ = true;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int32_t margin_ = -1;
    int32_t spacing_ = 4;
    vcl::TColor color_ = vcl::clBtnFace;
    TState state_ = bsUp;
    bool hot_ = false;
    bool dragging_ = false;
    bool greyStale_ = true;
    vcl::TColor cachedFace_;
    int shortcutId_ = 0;
};

// What both the check box and the radio button share: the caption, the one
// Checked flag, the focus by Tab and by a click, a double click that counts
// as two clicks, and the painting of the caption and the focus mark beside
// the box or circle.
class TMyToggleControl : public vcl::TCustomControl, public vcl::ILookControl
{
public:
    QString Text() const override { return caption_; }
    void SetText(const QString& text) override;

    bool Checked() const { return checked_; }

    // The background behind box and caption.
    vcl::TColor Color = vcl::clBtnFace;
    // Stored only: the caption is always drawn right of the box, and
    // neither painting nor clicking knows a grey state.
    enum TAlignment : uint8_t
    {
        taLeftJustify,
        taRightJustify
    };
    enum TCheckBoxState : uint8_t
    {
        cbUnchecked,
        cbChecked,
        cbGrayed
    };
    TAlignment Alignment = taRightJustify;
    bool AllowGrayed = false;
    TCheckBoxState State = cbUnchecked;

    // ILookControl
    void SetEnabledLook(bool enabled) override { setEnabled(enabled); }

    // The width the box, the caption and the focus mark round it take at
    // the control's height; a narrower control cuts its caption.
    QSize sizeHint() const override;

protected:
    explicit TMyToggleControl(QWidget* parent);

    void DblClick() override { Click(); }
    void Paint() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The right edge c of the box for a control of height H (box from x 0 to
    // c - 2) and its rows.
    struct TBoxPlace
    {
        int32_t Right;  // c
        int32_t Top;    // first row of the box
        int32_t Bottom; // row after the box
    };
    static TBoxPlace BoxPlace(int32_t height);
    // Paints the box or circle.
    virtual void PaintMark(const TBoxPlace& box) = 0;
    // Drawn in the enabled look.
    virtual bool LookEnabled() const { return Enabled(); }
    // The caption's left edge and the focus mark's left edge, after c.
    virtual int32_t CaptionOffset() const = 0;

    bool checked_ = false;

private:
    QString caption_;
};

// A check box: a click or Space toggles it and calls OnClick.
class TMyChkBox : public TMyToggleControl
{
public:
    explicit TMyChkBox(QWidget* parent = nullptr) : TMyToggleControl(parent) {}

    // Nothing when unchanged; otherwise stores, repaints and calls OnClick.
    void SetChecked(bool checked);

protected:
    void Click() override;
    void KeyPress(char16_t& key) override;
    void PaintMark(const TBoxPlace& box) override;
    int32_t CaptionOffset() const override { return 4; }
};

// A radio button. The TMyRadButton children of one parent form a group: the
// one that becomes checked unchecks the others, which call no OnClick for it.
// A click or Space on the checked button calls no OnClick either. It is
// drawn disabled also when its parent is a disabled group box or panel.
class TMyRadButton : public TMyToggleControl
{
public:
    explicit TMyRadButton(QWidget* parent = nullptr) : TMyToggleControl(parent) {}

    // Nothing when unchanged; otherwise stores and repaints, and when it
    // became checked unchecks the siblings and calls OnClick.
    void SetChecked(bool checked);

protected:
    void Click() override;
    void KeyPress(char16_t& key) override;
    void PaintMark(const TBoxPlace& box) override;
    int32_t CaptionOffset() const override { return 3; }
    bool LookEnabled() const override;

private:
    void UncheckSiblings();
    // The user checks the button (click or Space).
    void CheckByUser(bool takeFocus);
};

// The tick of a check box on its fill rectangle Left .. Right (exclusive)
// whose last row is Bottom - 1: strokes with the vertex at
// round(0.65 Left + 0.35 Right) and 45-degree arms up to both sides.
void PaintCheckBoxMark(vcl::TCanvas& canvas, int32_t left, int32_t right, int32_t bottom, vcl::TColor color);
// The circle of a radio button from octagon rings between Left and Right at
// Top; the dot when Checked.
void PaintRadioCircle(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, bool checked,
                      bool enabled);

} // namespace ov
