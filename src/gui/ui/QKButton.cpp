/*
 * Draws and drives push buttons, speed buttons, check boxes and radio buttons in the current
 * system colours. Input and property setters change state fields and ask for a repaint; the paint
 * methods then bring the glyph up to date (kind, theme, grey copy) before drawing it, which is why
 * setters mark copies stale instead of rebuilding them. Push buttons paint into one shared
 * off-screen image, counted by their constructor and destructor. Speed buttons with the same
 * non-zero group index release each other through their common parent, and radio buttons under one
 * parent do the same.
 */
#include "ui/QKButton.h"

#include "base/Colors.h"
#include "ui/ButtonLook.h"
#include "ui/LibBitmap.h"
#include "ui/PaintButtonFace.h"
#include "vcl/BitmapDraw.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/SystemMetrics.h"
#include "vcl/TPanel.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ov {

namespace {

// The face colour a button has cached before its first paint: no face yet.
constexpr vcl::TColor kNoFaceYet = 0xFBF9FB;

// The glyph as an image whose transparent colour is see-through.
QImage TransparentImage(const vcl::TBitmap& glyph)
{
    QImage image(glyph.Width(), glyph.Height(), QImage::Format_ARGB32);
    // The clear colour is read from the glyph itself, so a pixel of exactly that colour turns
    // see-through wherever it lies in the picture.
    const uint32_t clear = GlyphTransparentColor(glyph);
    for (int32_t row = 0; row < glyph.Height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int32_t x = 0; x < glyph.Width(); ++x) {
            const uint32_t c = vcl::GetBitmapColor(glyph, x, row);
            // A clear pixel becomes 0, alpha included; the others get full alpha, so 0x336699 is
            // stored as 0xFF336699. As each pixel is written, the uninitialised image needs no
            // fill first.
            line[x] = c == clear ? 0u : 0xFF000000u | c;
        }
    }
    return image;
}

bool IsEmpty(const vcl::TBitmap& bitmap)
{
    return bitmap.Width() < 1 || bitmap.Height() < 1;
}

// Re-themes a glyph when the system button face changed since CachedFace:
// "INV" and "INVGAMMA" by inversion or gamma when the face turned from light
// to dark or back, any other name by fetching its icon from the strips.
// True when the face changed.
bool ThemeButtonGlyph(const std::string& iconName, vcl::TColor& cachedFace, vcl::TBitmap& glyph)
{
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    // This test makes the function cheap enough to call on each paint. After kNoFaceYet it fails
    // unless the system face happens to have that same colour, so a new name takes effect at the
    // next paint.
    if (face == cachedFace) return false;
    if (iconName == "INV")
        AdaptGlyphToFace(cachedFace, face, glyph, false);
    else if (iconName == "INVGAMMA")
        AdaptGlyphToFace(cachedFace, face, glyph, true);
    else if (glyph.Width() < 1 || glyph.Height() < 1) {
        // A button given an icon name but no glyph of its own shows the icon
        // all the same (the strips replace only a glyph that exists).
        vcl::TBitmap seed(1, 1, vcl::TPixelFormat::pf32bit);
        // The 1 x 1 seed exists so that LoadIconGlyph has a bitmap to replace. When it returns
        // false the glyph stays empty instead of becoming a single stray pixel.
        if (LoadIconGlyph(iconName, seed)) glyph = std::move(seed);
    } else {
        LoadIconGlyph(iconName, glyph);
    }
    // Stored even when no icon was loaded, so the look-up is not repeated until the face changes
    // or SetIconName resets the cache.
    cachedFace = face;
    return true;
}

// PrepareLook doubles a glyph unless it comes from a named icon.
bool KeepsOwnGlyph(const std::string& iconName)
{
    // "INV" names a way of recolouring and not an icon: the picture is still the one the button
    // was given, so it may be doubled.
    return iconName.empty() || iconName == "INV";
}

// The grey copy of a glyph for the disabled look.
vcl::TBitmap GreyGlyphOf(const vcl::TBitmap& glyph)
{
    vcl::TBitmap grey = glyph;
    MakeGreyGlyph(grey);
    return grey;
}

// The off-screen bitmap all push buttons paint into, from the first to the
// last living push button.
struct TSharedFaceBitmap
{
    QImage Image;
    int32_t Users = 0;
};

TSharedFaceBitmap& PushButtonBitmap()
{
    // A function-local static is made on first use, so buttons created during static
    // initialisation of other units still find it ready.
    static TSharedFaceBitmap shared;
    return shared;
}

QImage& GrowPushButtonBitmap(int32_t width, int32_t height)
{
    QImage& image = PushButtonBitmap().Image;
    // Each side grows on its own and does not shrink while buttons live: a 32 x 32 image asked for
    // 80 x 25 becomes 80 x 32. Growing discards the old pixels, so callers must repaint their
    // whole area and copy out no more than their own size.
    if (image.width() < width || image.height() < height)
        image =
            QImage(std::max(image.width(), width), std::max(image.height(), height), QImage::Format_RGB32);
    return image;
}

void DrawTextLine(QImage& image, const QRect& rect, const QString& text, const QFont& font, vcl::TColor color)
{
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(vcl::ToQColor(color));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

// The width of a caption as drawn (accelerator marks not counted).
int32_t CaptionWidth(const QFont& font, const QString& text)
{
    // The flags match those of DrawTextLine; measuring with others would count the "&" and leave
    // too wide a text area.
    return QFontMetrics(font).size(Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
}

} // namespace

// ---------------------------------------------------------------- TXMButton

TXMButton::TXMButton(QWidget* parent) : vcl::TButton(parent), cachedFace_(kNoFaceYet)
{
    TSharedFaceBitmap& shared = PushButtonBitmap();
    // The first button allocates the image and the destructor of the last one frees it, so each
    // construction must be paired with one destruction.
    if (shared.Users++ == 0) shared.Image = QImage(32, 32, QImage::Format_RGB32);
    setAttribute(Qt::WA_Hover);
}

TXMButton::~TXMButton()
{
    TSharedFaceBitmap& shared = PushButtonBitmap();
    if (--shared.Users == 0) shared.Image = QImage();
}

void TXMButton::SetBitmap(const vcl::TBitmap& bitmap)
{
    bitmap_ = ToGlyph32(bitmap);
    if (IsEmpty(bitmap_)) {
        // Only the pair bkNone and bkCustom follows the bitmap. A button set to another kind, such
        // as bkOk, keeps that kind whatever bitmap it is given.
        if (bitmapKind_ == TBitmapKind::bkCustom) bitmapKind_ = TBitmapKind::bkNone;
    } else if (bitmapKind_ == TBitmapKind::bkNone) {
        bitmapKind_ = TBitmapKind::bkCustom;
    }
    greyStale_ = true;
    glyphImageStale_ = true;
    update();
}

void TXMButton::SetBitmapKind(TBitmapKind kind)
{
    if (kind == bitmapKind_) return;
    // The glyph is not loaded here: the repaint reaches ApplyBitmapKind, which sees that the kind
    // differs from appliedKind_ and loads it.
    bitmapKind_ = kind;
    repaint();
}

void TXMButton::SetIconName(const std::string& name)
{
    if (name == iconName_) return;
    iconName_ = name;
    // Forgetting the face makes the next ThemeGlyph call fetch or adapt the glyph for the new
    // name, though the system colour is unchanged.
    cachedFace_ = kNoFaceYet;
    update();
}

void TXMButton::SetDown(bool down)
{
    if (down == down_) return;
    down_ = down;
    repaint();
}

void TXMButton::SetOffX(int32_t offset)
{
    if (offset == offX_) return;
    offX_ = offset;
    update();
}

void TXMButton::SetOffY(int32_t offset)
{
    if (offset == offY_) return;
    offY_ = offset;
    update();
}

void TXMButton::SetHideFocus(bool hide)
{
    if (hide == hideFocus_) return;
    hideFocus_ = hide;
    update();
}

void TXMButton::PrepareGlyphLook(bool, bool drawnGlyphs)
{
    if (!drawnGlyphs || !KeepsOwnGlyph(iconName_)) return;
    // Forced so that the stock glyph is loaded before it is doubled. It also records the kind as
    // applied; otherwise the next paint would load the small glyph again and undo the doubling.
    ApplyBitmapKind(true);
    DoubleSmallBitmap(bitmap_);
    greyStale_ = true;
    glyphImageStale_ = true;
    update();
}

void TXMButton::ApplyBitmapKind(bool force)
{
    // Without force the work is done once per change of kind, so a bitmap that was doubled or
    // themed afterwards is not overwritten at each paint.
    if (!force && bitmapKind_ == appliedKind_) return;
    appliedKind_ = bitmapKind_;
    // The other kinds have no stock glyph loaded here and keep whatever bitmap_ holds.
    if (bitmapKind_ != TBitmapKind::bkOk && bitmapKind_ != TBitmapKind::bkCancel &&
        bitmapKind_ != TBitmapKind::bkHelp)
        return;
    LoadGlyph16(bitmapKind_, bitmap_);
    greyStale_ = true;
    glyphImageStale_ = true;
    // SetIconName resets the cached face, so the ThemeGlyph call later in the same paint can
    // replace the glyph just loaded by the named icon.
    if (bitmapKind_ == TBitmapKind::bkHelp) SetIconName("01_Help");
}

void TXMButton::ThemeGlyph()
{
    if (ThemeButtonGlyph(iconName_, cachedFace_, bitmap_)) {
        greyStale_ = true;
        glyphImageStale_ = true;
    }
    // Tested apart from the theme change because the setters also mark the image stale. The
    // conversion visits each pixel, so it is kept until the glyph changes.
    if (glyphImageStale_) {
        glyphImage_ = TransparentImage(bitmap_);
        glyphImageStale_ = false;
    }
}

void TXMButton::PaintButton(QImage& image)
{
    const bool enabled = isEnabled();
    // Clearing the flag here, and not just ignoring it, keeps the button from lighting up by
    // itself when it is enabled again.
    if (!enabled) hot_ = false;
    // The look is pressed either while the user holds the button or while SetDown keeps it down.
    const bool pressed = down_ || isDown();
    const int32_t w = width();
    const int32_t h = height();
    {
        vcl::TCanvas canvas(image);
        TFaceState state;
        state.Pressed = pressed;
        state.Focused = hasFocus() && !hideFocus_;
        state.Split = SplitHalves;
        state.Enabled = enabled;
        state.Hot = hot_;
        state.RoundLeft = RoundLeft;
        state.RoundRight = RoundRight;
        state.SplitPress = SplitPress;
        PaintButtonFace(CurrentFaceLook(), canvas, {0, 0, w, h}, vcl::clBtnFace, state);
    }
    // Each paint halves the value towards zero, so a press on the right half goes 4, 2, 1, 0 over
    // successive paints and one on the left -4, -2, -1, 0. The effect of a split press therefore
    // fades with the number of repaints, not with time.
    SplitPress /= 2;

    // Must come before the tests on bitmap_ below, which would otherwise see the glyph of the
    // previous kind.
    ApplyBitmapKind(false);
    // A button named for an icon but given no glyph takes the icon now.
    if (IsEmpty(bitmap_) && !iconName_.empty()) {
        ThemeGlyph();
        // Without this switch the freshly loaded icon would stay hidden, because the drawing below
        // skips bkNone.
        if (!IsEmpty(bitmap_) && bitmapKind_ == TBitmapKind::bkNone) bitmapKind_ = TBitmapKind::bkCustom;
    }
    const QString caption = text();
    int32_t textLeft = 0;
    if (bitmapKind_ != TBitmapKind::bkNone && !IsEmpty(bitmap_)) {
        ThemeGlyph();
        const int32_t gw = bitmap_.Width();
        const int32_t gh = bitmap_.Height();
        // Without a caption the glyph is centred. With one it sits in a square of the button's
        // height at the left end: in a button 25 high a 16 x 16 glyph starts at x (25 - 16) / 2 +
        // 1 = 5, plus offX_. The horizontal offset has no effect on a button without a caption.
        QPoint at = caption.isEmpty() ? QPoint((w - gw + 1) / 2, (h - gh + 1) / 2 + offY_)
                                      : QPoint((h - gw) / 2 + offX_ + 1, (h - gh) / 2 + offY_);
        if (pressed) at += QPoint(1, 1);
        // The grey copy is built when a disabled button first needs it, so buttons that stay
        // enabled never pay for it.
        if (!enabled && (greyStale_ || greyImage_.isNull())) {
            greyBitmap_ = GreyGlyphOf(bitmap_);
            greyImage_ = TransparentImage(greyBitmap_);
            greyStale_ = false;
        }
        QPainter painter(&image);
        painter.drawImage(at, enabled ? glyphImage_ : greyImage_);
        textLeft = gw + 2;
    }
    if (caption.isEmpty()) return;
    // The text is centred in what the glyph leaves free, with 3 pixels at each side. For a button
    // 80 wide with a 16 pixel glyph, textLeft is 18 and the area runs from 21 to 77.
    QRect area(textLeft + 3, 3, w - textLeft - 6, h - 6);
    if (pressed) area.translate(1, 1);
    vcl::TColor color = vcl::SysColor(vcl::clBtnText);
    if (!enabled) {
        const vcl::TColor grey = vcl::SysColor(vcl::clGrayText);
        color = IsDarkSkin() ? ColorShadeSub(grey, 16) : ColorShadeAdd(grey, 40);
    }
    DrawTextLine(image, area, caption, font(), color);
}

void TXMButton::paintEvent(QPaintEvent*)
{
    QImage& image = GrowPushButtonBitmap(width(), height());
    PaintButton(image);
    QPainter painter(this);
    // The shared image may be larger than this button and hold remains of others, so just the
    // button's own rectangle is copied.
    painter.drawImage(QPoint(0, 0), image, QRect(0, 0, width(), height()));
}

void TXMButton::enterEvent(QEnterEvent* event)
{
    vcl::TButton::enterEvent(event);
    // The light Windows 7 look has no hot state here, and leaveEvent makes the same test, so
    // neither event costs a repaint.
    if (!isEnabled() || (IsWin7Look() && !IsDarkSkin())) return;
    hot_ = true;
    repaint();
}

void TXMButton::leaveEvent(QEvent* event)
{
    vcl::TButton::leaveEvent(event);
    if (IsWin7Look() && !IsDarkSkin()) return;
    hot_ = false;
    update();
}

void TXMButton::mousePressEvent(QMouseEvent* event)
{
    // Set before the base handler runs, so that the pressed paint it brings about already knows
    // which half was hit. Beyond the middle gives 4, otherwise -4, and an unsplit button gets 0.
    if (event->button() == Qt::LeftButton)
        SplitPress = !SplitHalves ? 0 : (event->position().x() > width() / 2 ? 4 : -4);
    vcl::TButton::mousePressEvent(event);
}

void TXMButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (WantArrows &&
        (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Accepting the event and returning keeps the arrow from the base class, which could move
        // the focus with it, and from passing on to the parent. The key is left to whoever set
        // WantArrows.
        event->accept();
        return;
    }
    vcl::TButton::keyPressEvent(event);
}

void TXMButton::changeEvent(QEvent* event)
{
    vcl::TButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
}

// --------------------------------------------------------------- TSMyButton

TSMyButton::TSMyButton(QWidget* parent) : vcl::TGraphicControl(parent), cachedFace_(kNoFaceYet)
{
    resize(23, 22);
}

void TSMyButton::SetText(const QString& text)
{
    if (text == caption_) return;
    caption_ = text;
    // The old shortcut has to be released first: its id is overwritten below, and the former
    // letter would go on triggering the button. An id of 0 means that no shortcut is held.
    if (shortcutId_ != 0) releaseShortcut(shortcutId_);
    const QKeySequence accelerator = QKeySequence::mnemonic(text);
    shortcutId_ = accelerator.isEmpty() ? 0 : grabShortcut(accelerator);
    Invalidate();
}

void TSMyButton::SetGlyph(const vcl::TBitmap& glyph)
{
    glyph_ = ToGlyph32(glyph);
    greyStale_ = true;
    Invalidate();
}

void TSMyButton::SetNumGlyphs(int32_t count)
{
    if (count < 1 || count > 4 || count == numGlyphs_) return;
    numGlyphs_ = count;
    Invalidate();
}

void TSMyButton::SetIconName(const std::string& name)
{
    if (name == iconName_) return;
    iconName_ = name;
    // As with the push button, this makes the next Paint theme the glyph for the new name.
    cachedFace_ = kNoFaceYet;
    Invalidate();
}

void TSMyButton::SetGroupIndex(int32_t index)
{
    if (index == groupIndex_) return;
    groupIndex_ = index;
    // Joining a group while down releases a member that is already down, and the other members
    // take over this button's allowAllUp_.
    UpdateExclusive();
}

void TSMyButton::SetDown(bool down)
{
    if (groupIndex_ == 0) down = false;
    if (down == down_) return;
    // A button that is down cannot be released from here unless its group allows all up. A sibling
    // going down still releases it, because ButtonPressed writes down_ directly.
    if (down_ && !allowAllUp_) return;
    down_ = down;
    if (down) {
        if (state_ == bsUp) Invalidate();
        state_ = bsExclusive;
        // down_ is already true at this point, which is what tells the siblings in ButtonPressed
        // to let go. With A down in group 1, B.SetDown(true) ends with B down and A up.
        UpdateExclusive();
    } else {
        state_ = bsUp;
        Repaint();
    }
}

void TSMyButton::SetAllowAllUp(bool allow)
{
    if (allow == allowAllUp_) return;
    allowAllUp_ = allow;
    UpdateExclusive();
}

void TSMyButton::SetFlatEx(bool flat)
{
    if (flat == flatEx_) return;
    flatEx_ = flat;
    Invalidate();
}

void TSMyButton::SetGradient(bool gradient)
{
    if (gradient == gradient_) return;
    gradient_ = gradient;
    Invalidate();
}

void TSMyButton::SetLayout(TButtonLayout layout)
{
    if (layout == layout_) return;
    layout_ = layout;
    Invalidate();
}

void TSMyButton::SetMargin(int32_t margin)
{
    if (margin == margin_ || margin < -1) return;
    margin_ = margin;
    Invalidate();
}

void TSMyButton::SetSpacing(int32_t spacing)
{
    if (spacing == spacing_) return;
    spacing_ = spacing;
    Invalidate();
}

void TSMyButton::SetColor(vcl::TColor color)
{
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

void TSMyButton::ClickByAccelerator()
{
    // Runs the click without going through MouseDown and MouseUp, so an accelerator does not
    // itself toggle down_ in a grouped button.
    vcl::TCustomControl::Click();
}

void TSMyButton::PrepareGlyphLook(bool speedGlyphs, bool)
{
    if (!speedGlyphs || !KeepsOwnGlyph(iconName_)) return;
    DoubleSmallBitmap(glyph_);
    greyStale_ = true;
    Invalidate();
}

void TSMyButton::ButtonPressed(TSMyButton& sender)
{
    // Runs on each sibling of the group when the sender changes. The release happens only if both
    // are down, so a sender that went up or merely changed a setting leaves this button as it is.
    if (sender.down_ && down_) {
        down_ = false;
        state_ = bsUp;
        Invalidate();
    }
    // Copied on each call, so the whole group follows the setting of the member that changed last.
    allowAllUp_ = sender.allowAllUp_;
}

void TSMyButton::UpdateExclusive()
{
    if (groupIndex_ == 0 || !parentWidget()) return;
    // The button class carries no meta-object of its own, so a Qt cast would
    // take every sibling control for a button.
    for (QObject* child : parentWidget()->children()) {
        auto* other = dynamic_cast<TSMyButton*>(child);
        if (other && other != this && other->groupIndex_ == groupIndex_) other->ButtonPressed(*this);
    }
}

bool TSMyButton::Inside(int32_t x, int32_t y) const
{
    return x >= 0 && x < width() && y >= 0 && y <= height();
}

void TSMyButton::UpdateTracking()
{
    if (!flatEx_ || !isEnabled()) return;
    // Asks for the widget under the real cursor, which also gives false when another window covers
    // the button. This corrects hot_ when enter and leave events did not tell the whole story, as
    // after a drag.
    const bool over = QApplication::widgetAt(QCursor::pos()) == this;
    if (over == hot_) return;
    hot_ = over;
    Invalidate();
}

void TSMyButton::ThemeGlyph()
{
    if (ThemeButtonGlyph(iconName_, cachedFace_, glyph_)) greyStale_ = true;
}

void TSMyButton::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    const int32_t w = width();
    const int32_t h = height();
    // A glyph holding two pictures side by side is cut down to its left one, once: 32 x 16 becomes
    // 16 x 16. numGlyphs_ then drops to 1, or the next paint would halve the remaining picture
    // again.
    if (numGlyphs_ == 2 && !IsEmpty(glyph_)) {
        vcl::TBitmap half(glyph_.Width() / 2, glyph_.Height(), vcl::TPixelFormat::pf32bit);
        vcl::DrawBitmap(half, 0, 0, glyph_);
        glyph_ = std::move(half);
        numGlyphs_ = 1;
        greyStale_ = true;
    }
    ThemeGlyph();
    if (isEnabled()) {
        // bsDisabled has overwritten the earlier state, so it is rebuilt from down_, which
        // survives while the button is disabled.
        if (state_ == bsDisabled) state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    } else {
        state_ = bsDisabled;
        hot_ = false;
        if (greyStale_ || IsEmpty(greyGlyph_)) {
            greyGlyph_ = GreyGlyphOf(glyph_);
            greyStale_ = false;
        }
    }

    vcl::TColor c = vcl::SysColor(color_) & 0xFFFFFFu;
    const bool pressedLook = state_ == bsDown || state_ == bsExclusive;
    canvas.Brush.Style = vcl::bsSolid;
    if (flatEx_) {
        if (pressedLook || hot_) {
            PaintFlatExFace(canvas, {0, 0, w, h}, c);
        } else {
            canvas.Brush.Color = c;
            canvas.FillRect({0, 0, w, h});
        }
    } else {
        // Only a raised button brightens under the mouse; a pressed one gets its own colours
        // below.
        if (hot_ && state_ == bsUp) c = ColorAdd(c, 0x0C0C0C);
        vcl::TColor topLeft;
        vcl::TColor bottomRight;
        if (pressedLook) {
            canvas.Brush.Color = ColorAdd(c, 0x243424);
            canvas.FillRect({0, 0, w, h});
            topLeft = ColorSub(c, 0x202020);
            bottomRight = ColorAdd(c, 0x101010);
        } else {
            topLeft = ColorAdd(c, 0x101010);
            bottomRight = ColorSub(c, 0x202020);
            // With a gradient the face is filled in bands from the bottom up, each one step
            // lighter. A height of 22 gives bands of 22 / 16 + 1 = 2 pixels, 11 in all, the top
            // one 0x0A0A0A above the base colour. Without it a single band covers everything.
            const int32_t band = gradient_ ? std::min(h / 16 + 1, 4) : h;
            vcl::TColor shade = c;
            for (int32_t bottom = h; bottom > 0; bottom -= band) {
                canvas.Brush.Color = shade;
                canvas.FillRect({0, std::max(bottom - band, 0), w, bottom});
                shade = ColorAdd(shade, 0x010101);
            }
        }
        canvas.Pen.Color = topLeft;
        canvas.Polyline({{0, h - 1}, {0, 0}, {w - 1, 0}});
        canvas.Pen.Color = bottomRight;
        canvas.Polyline({{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
    }

    // Glyph and caption.
    const vcl::TBitmap& shown = state_ == bsDisabled ? greyGlyph_ : glyph_;
    const QFont& captionFont = font();
    const int32_t tw = caption_.isEmpty() ? 0 : CaptionWidth(captionFont, caption_);
    const int32_t th = caption_.isEmpty() ? 0 : QFontMetrics(captionFont).height();
    const TButtonPlaces places = CalcButtonLayout(w, h, glyph_.Width(), glyph_.Height(), tw, th, layout_,
                                                  margin_, spacing_, layoutDirection() == Qt::RightToLeft);
    // Glyph and caption move together by one pixel, so the content seems to sink with the face.
    const int32_t offset = pressedLook ? 1 : 0;
    if (!IsEmpty(shown))
        canvas.Draw(places.Glyph.x + offset, places.Glyph.y + offset, TransparentImage(shown));
    if (caption_.isEmpty()) return;
    QRect area(places.Text.Left + offset, places.Text.Top + offset, tw, th);
    vcl::TColor textColor = vcl::SysColor(vcl::clBtnText);
    if (state_ == bsDisabled) {
        area.translate(1, 1);
        textColor = 0x989898;
    }
    DrawTextLine(canvas.Image(), area, caption_, captionFont, textColor);
}

void TSMyButton::DblClick()
{
    // The double click is passed on only when the button is down; on one that is up it is dropped.
    if (down_) vcl::TGraphicControl::DblClick();
}

void TSMyButton::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TGraphicControl::MouseDown(button, shift, x, y);
    if (button != vcl::mbLeft || !isEnabled()) return;
    // A button already down keeps its look while held, and down_ itself does not change before
    // MouseUp.
    if (!down_) {
        state_ = bsDown;
        Invalidate();
    }
    // Set for a button that is already down as well, since MouseUp ignores a release without it
    // and the user could not toggle the button up.
    dragging_ = true;
}

void TSMyButton::MouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_) {
        if (!hot_) UpdateTracking();
        return;
    }
    // While the left button is held, the look follows the pointer: bsDown inside and bsUp outside
    // for a button that is up. Dragging off before release thus shows that no click will follow.
    TState state = down_ ? bsExclusive : bsUp;
    if (Inside(x, y)) state = down_ ? bsExclusive : bsDown;
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

void TSMyButton::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    const bool click = Inside(x, y);
    if (groupIndex_ == 0) {
        state_ = bsUp;
        hot_ = false;
        if (click) Invalidate();
    } else if (click) {
        // SetDown may refuse to release the button when the group does not allow all up; it then
        // stays down, and the click is still reported below.
        SetDown(!down_);
        if (down_) Repaint();
    } else {
        if (down_) state_ = bsExclusive;
        Repaint();
    }
    // Called after the state has settled, so a handler that reads the down state sees the new one.
    if (click) vcl::TGraphicControl::Click();
    UpdateTracking();
}

void TSMyButton::enterEvent(QEnterEvent* event)
{
    vcl::TGraphicControl::enterEvent(event);
    // While some widget holds the mouse, as in a drag begun elsewhere, passing over this button
    // must not light it.
    if (!isEnabled() || hot_ || QWidget::mouseGrabber()) return;
    hot_ = true;
    Repaint();
}

void TSMyButton::leaveEvent(QEvent* event)
{
    vcl::TGraphicControl::leaveEvent(event);
    // During a drag the pointer may leave and come back, so hot_ is left for MouseUp to settle.
    if (dragging_) return;
    hot_ = false;
    Invalidate();
}

void TSMyButton::changeEvent(QEvent* event)
{
    vcl::TGraphicControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) hot_ = false;
        UpdateTracking();
        Repaint();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        Invalidate();
    }
}

bool TSMyButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible()) ClickByAccelerator();
        // Reported as handled even when the button is disabled or hidden, so the shortcut goes no
        // further.
        return true;
    }
    return vcl::TGraphicControl::event(event);
}

// ------------------------------------------------ TMyChkBox and TMyRadButton

TMyToggleControl::TMyToggleControl(QWidget* parent) : vcl::TCustomControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TMyToggleControl::SetText(const QString& text)
{
    caption_ = text;
    Invalidate();
}

TMyToggleControl::TBoxPlace TMyToggleControl::BoxPlace(int32_t height)
{
    int32_t b = std::max(vcl::GetSystemMetrics(vcl::SM_CYMENUCHECK), 15);
    // The mark is at least 15 pixels unless the control is too low. With check metrics of up to
    // 15, a height of 20 gives Right 15, Top 3 and Bottom 16, a 13 x 13 box once PaintMark takes 2
    // off the right; a height of 12 gives 11, 1 and 10, a 9 x 9 box.
    int32_t c = height - 1;
    if (c < b)
        b = c;
    else
        c = std::max(vcl::GetSystemMetrics(vcl::SM_CXMENUCHECK), 15);
    return {c, (height - b) / 2 + 1, (height - b) / 2 + b - 1};
}

QSize TMyToggleControl::sizeHint() const
{
    const int32_t h = std::max(height(), QFontMetrics(font()).height());
    const int32_t tw = caption_.isEmpty() ? 0 : CaptionWidth(font(), caption_);
    // The last 2 pixels leave room for the focus frame, which Paint extends that far beyond the
    // text.
    return {BoxPlace(h).Right + CaptionOffset() + tw + 2, h};
}

void TMyToggleControl::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    const int32_t h = height();
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, width(), h});
    const TBoxPlace box = BoxPlace(h);
    PaintMark(box);

    const int32_t offset = CaptionOffset();
    const int32_t tw = caption_.isEmpty() ? 0 : CaptionWidth(font(), caption_);
    const int32_t th = QFontMetrics(font()).height();
    if (!caption_.isEmpty())
        DrawTextLine(canvas.Image(), QRect(box.Right + offset, (h - th) / 2, tw, th), caption_, font(),
                     LookEnabled() ? vcl::clWindowText : vcl::clGrayText);
    const TRect focus{box.Right + offset - 2, 0, box.Right + tw + offset + 2, h};
    canvas.Brush.Color = Color;
    canvas.FrameRect(focus);
    if (hasFocus() && !caption_.isEmpty()) canvas.DrawFocusRect(focus);
}

void TMyToggleControl::focusInEvent(QFocusEvent* event)
{
    vcl::TCustomControl::focusInEvent(event);
    Repaint();
}

void TMyToggleControl::focusOutEvent(QFocusEvent* event)
{
    vcl::TCustomControl::focusOutEvent(event);
    Repaint();
}

void TMyToggleControl::changeEvent(QEvent* event)
{
    vcl::TCustomControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) Invalidate();
}

void TMyChkBox::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    Repaint();
    // Fires for changes made by code as well as by the space key, but not when the value is
    // unchanged. A handler may therefore set the same value again without looping.
    if (OnClick) OnClick(this);
}

void TMyChkBox::Click()
{
    checked_ = !checked_;
    Repaint();
    setFocus(Qt::MouseFocusReason);
    // The base Click comes last, so a handler finds the new value in place. SetChecked is bypassed
    // here because it would call OnClick itself.
    vcl::TCustomControl::Click();
}

void TMyChkBox::KeyPress(char16_t& key)
{
    vcl::TCustomControl::KeyPress(key);
    if (key == u' ') SetChecked(!checked_);
}

void TMyChkBox::PaintMark(const TBoxPlace& box)
{
    vcl::TCanvas& canvas = Canvas();
    const bool enabled = LookEnabled();
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    // The frame is set off from the face in the direction that has room: lighter on a dark face,
    // darker on a light one.
    vcl::TColor frame = IsDarkColorOrSys(face) ? ColorAdd(face, 0x383838) : ColorSub(face, 0x464646);
    if (!enabled) frame = ColorBlend(frame, face, 186);
    const TRect outer{0, box.Top, box.Right - 2, box.Bottom};
    canvas.Brush.Color = frame;
    canvas.FrameRect(outer);
    canvas.Brush.Color = ColorSub(face, enabled ? 0x040404 : 0x0C0C0C);
    canvas.FrameRect({outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1});
    // Two pixels in from the outer edge on each side, inside both frames: a 13 x 13 box leaves a 9
    // x 9 field for the mark.
    const TRect fill{outer.Left + 2, outer.Top + 2, outer.Right - 2, outer.Bottom - 2};
    canvas.Brush.Color = enabled ? vcl::clWindow : vcl::clBtnFace;
    canvas.FillRect(fill);
    if (checked_)
        PaintCheckBoxMark(canvas, fill.Left, fill.Right, fill.Bottom,
                          enabled ? vcl::clWindowText : vcl::clBtnShadow);
}

void TMyRadButton::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    Repaint();
    // Unchecking stops here, so it raises no OnClick and does not touch the siblings. This also
    // ends the chain when UncheckSiblings calls SetChecked(false) on them.
    if (!checked_) return;
    UncheckSiblings();
    if (OnClick) OnClick(this);
}

void TMyRadButton::UncheckSiblings()
{
    const QWidget* parent = parentWidget();
    if (!parent) return;
    for (QObject* child : parent->children()) {
        // The parent's children can be of other classes; the cast yields null for those and they
        // are passed over.
        auto* sibling = dynamic_cast<TMyRadButton*>(child);
        if (sibling && sibling != this) sibling->SetChecked(false);
    }
}

void TMyRadButton::CheckByUser(bool takeFocus)
{
    const bool wasChecked = checked_;
    checked_ = true;
    Repaint();
    if (!wasChecked) UncheckSiblings();
    if (takeFocus) setFocus(Qt::MouseFocusReason);
    // Choosing the button that is already checked can move the focus but reports nothing.
    // Otherwise the handler runs once the siblings are cleared, so it sees one checked button
    // among them.
    if (!wasChecked && OnClick) OnClick(this);
}

void TMyRadButton::Click()
{
    CheckByUser(true);
}

void TMyRadButton::KeyPress(char16_t& key)
{
    vcl::TCustomControl::KeyPress(key);
    if (key == u' ') CheckByUser(false);
}

bool TMyRadButton::LookEnabled() const
{
    if (!Enabled()) return false;
    QWidget* parent = parentWidget();
    const bool container = qobject_cast<QGroupBox*>(parent) || dynamic_cast<vcl::TPanel*>(parent);
    // Qt sets WA_ForceDisabled on a widget that was itself disabled, not on one that is grey
    // because of an ancestor. Only the direct parent is asked, and only if it is a group box or a
    // panel.
    return !container || !parent->testAttribute(Qt::WA_ForceDisabled);
}

void TMyRadButton::PaintMark(const TBoxPlace& box)
{
    PaintRadioCircle(Canvas(), 0, box.Top, box.Right - 2, checked_, LookEnabled());
}

void PaintCheckBoxMark(vcl::TCanvas& canvas, int32_t left, int32_t right, int32_t bottom, vcl::TColor color)
{
    canvas.Pen.Color = color;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    // The tick turns at 35% of the width, and both arms run at 45 degrees from there. For left 2,
    // right 11 and bottom 14 the turn is at x 5, and the lowest stroke goes (2, 9), (5, 12), (11,
    // 6). The further strokes lie one pixel higher each and give the tick its thickness.
    const int32_t vertex = RoundClamped(0.65 * left + 0.35 * right);
    const int32_t strokes = right - left > 14 ? 4 : 3;
    for (int32_t i = 0; i < strokes; ++i) {
        const int32_t y = bottom - 2 - i;
        canvas.MoveTo(left, y - (vertex - left));
        canvas.LineTo(vertex, y);
        canvas.LineTo(right, y - (right - vertex));
    }
}

void PaintRadioCircle(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, bool checked,
                      bool enabled)
{
    // Sizes below 13 are raised to 13, so the circle can reach beyond a smaller rectangle.
    int32_t s = std::max(right - left, 13);
    if (s == 15) s = 14;
    if (s == 17) s = 16;
    if (s >= 14) ++top;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    // Draws a closed octagon whose top edge starts at (x, y): straight sides of length w joined by
    // diagonals of d pixels, so it spans w + 2 * d each way and reaches d to the left of x.
    const auto octagon = [&](int32_t x, int32_t y, int32_t w, int32_t d, vcl::TColor color) {
        canvas.Pen.Color = color;
        canvas.Polyline({{x, y},
                         {x + w, y},
                         {x + w + d, y + d},
                         {x + w + d, y + d + w},
                         {x + w, y + 2 * d + w},
                         {x, y + 2 * d + w},
                         {x - d, y + d + w},
                         {x - d, y + d},
                         {x, y}});
    };
    const vcl::TColor shadow = vcl::SysColor(vcl::clBtnShadow);
    const vcl::TColor ring = enabled ? ColorSub(shadow, 0x101010) : ColorAdd(shadow, 0x080808);
    const vcl::TColor fill = vcl::SysColor(enabled ? vcl::clWindow : vcl::clBtnFace);
    octagon(left + 3, top, s - 8, 3, ring);
    // This octagon and the next cover the same square, with diagonals of 2 and 3 pixels. Their
    // corners differ slightly, which closes the gaps between ring and field and makes the shape
    // look rounder.
    octagon(left + 3, top + 1, s - 8, 2, ColorAdd(ring, 0x383838));
    octagon(left + 4, top + 1, s - 10, 3, ColorAdd(shadow, 0x4C4C4C));
    octagon(left + 4, top + 2, s - 10, 2, fill);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = fill;
    canvas.FillRect({left + 3, top + 3, left + s - 4, top + s - 4});
    if (checked) {
        vcl::TColor dot = vcl::SysColor(enabled ? vcl::clWindowText : vcl::clBtnShadow);
        // A pure black dot is replaced by a dark grey one.
        if (dot == 0) dot = 0x545454;
        const int32_t q = (right - left) / 4;
        // For a width of 13, q is 3 and the dot covers 4 x 4 pixels from left + 4, centred in a
        // ring that spans 0 to 11. Its corner pixels are then blended with the field to round it
        // off.
        const TRect r{left + q + 1, top + q + 1, left + s - q - 2, top + s - q - 2};
        canvas.Brush.Color = dot;
        canvas.FillRect(r);
        const vcl::TColor round = ColorBlend(dot, fill, 50);
        for (const TPoint& p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top},
                                TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1}})
            canvas.SetPixel(p.x, p.y, round);
    }
    // The outer ring's corners, softened.
    const int32_t x = left + 3;
    // These repeat the geometry of the first octagon, with w = s - 8 and diagonals of 3, so that
    // the eight points fall on its vertices. A change to one has to be made in the other.
    const int32_t w = s - 8;
    const vcl::TColor corner = ColorAdd(shadow, 0x101010);
    for (const TPoint& p : {TPoint{x, top}, TPoint{x + w, top}, TPoint{x + w + 3, top + 3},
                            TPoint{x + w + 3, top + 3 + w}, TPoint{x + w, top + 6 + w},
                            TPoint{x, top + 6 + w}, TPoint{x - 3, top + 3 + w}, TPoint{x - 3, top + 3}})
        canvas.SetPixel(p.x, p.y, corner);
}

} // namespace ov
