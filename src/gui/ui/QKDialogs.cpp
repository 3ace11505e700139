/*
 * Runs a Qt file dialog with a preview panel lent to it. The constructors build the panel and its
 * controls once; Execute copies the public fields into parameters, hands the panel to a fresh
 * QFileDialog through the virtual PlacePanel, runs it, takes the panel back and copies the choice
 * out. Meanwhile selection changes land in selected_ and reach the owner through
 * OnSelectionChange, and showing the dialog calls DialogShown, where subclasses lay out or reset
 * their preview. The panel must leave the dialog before the dialog is destroyed, as both would
 * otherwise delete it.
 */
#include "ui/QKDialogs.h"

#include "vcl/ControlColors.h"
#include "vcl/TCheckBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

namespace ov {

namespace {

// The picture formats the palette dialog lists until a form sets its own.
constexpr const char* kGraphicFilesFilter =
    "All pictures|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.ico|Bitmaps|*.bmp|PNG pictures|*.png|"
    "JPEG pictures|*.jpg;*.jpeg|GIF pictures|*.gif|TIFF pictures|*.tif;*.tiff|Icons|*.ico";

// The preview area of the image dialog: 208 x 180 thumbnail at 5, 5 and the
// other controls from x 228 (panel sizes in pixels at 96 dpi).
constexpr int kAstroPanelWidth = 436;
constexpr int kAstroPanelHeight = 192;
constexpr int kMemoFirstLeft = 228;
constexpr int kMemoLeft = 220;
constexpr vcl::TColor kHeaderTextColor = 0x505070;

// Tells the preview dialog that its dialog is shown.
class TShowWatch : public QObject
{
public:
    TShowWatch(QObject* parent, std::function<void()> shown) : QObject(parent), shown_(std::move(shown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback runs before the dialog handles its Show event; the event is then passed on
        // and not swallowed, since the base filter returns false.
        if (event->type() == QEvent::Show) shown_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> shown_;
};

} // namespace

// The panel starts hidden and without a parent: picturePanel_ owns it, and Execute gives it a Qt
// parent just for the length of one run.
TOpenPreviewDialog::TOpenPreviewDialog()
    : vcl::TComponent(nullptr), picturePanel_(std::make_unique<vcl::TPanel>())
{
    picturePanel_->setObjectName(QStringLiteral("PicturePanel"));
    picturePanel_->SetBevelOuter(vcl::bvLowered);
    picturePanel_->SetBorderWidth(6);
    picturePanel_->SetText(QString());
    picturePanel_->hide();
}

TOpenPreviewDialog::~TOpenPreviewDialog() = default;

bool TOpenPreviewDialog::Execute()
{
    vcl::TFileDialogParams params;
    params.Title = Title;
    params.Filter = Filter;
    params.FilterIndex = FilterIndex;
    params.InitialDir = InitialDir;
    params.FileName = FileName;
    params.DefaultExt = DefaultExt;
    params.MultiSelect = MultiSelect;
    const std::unique_ptr<QFileDialog> dialog = vcl::CreateFileDialog(params, false);
    selected_.clear();
    if (!OldStyleDialog) {
        // Set before PlacePanel, which needs the layout of Qt's own widget dialog; a native dialog
        // has none to put the panel in.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        PlacePanel(*dialog);
        picturePanel_->show();
        dialog->installEventFilter(new TShowWatch(dialog.get(), [this] { DialogShown(); }));
    }
    QObject::connect(dialog.get(), &QFileDialog::currentChanged, dialog.get(), [this](const QString& path) {
        selected_ = path.toStdString();
        if (OnSelectionChange) OnSelectionChange(this);
    });
    running_ = dialog.get();
    const bool accepted = Runner(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    running_ = nullptr;
    // Taken before the result is looked at, so a cancelled dialog leaves its folder too.
    lastFolder_ = dialog->directory().absolutePath().toStdString();
    QToolTip::hideText();
    // The preview controls live as long as this object, not the dialog.
    picturePanel_->hide();
    // Without this the dialog, destroyed on return, would delete the panel as its child and leave
    // picturePanel_ pointing at freed memory.
    picturePanel_->setParent(nullptr);
    // After a cancel FileName, Files and FilterIndex keep their values from before the run, as the
    // choice is copied out below.
    if (!accepted) return false;
    vcl::TakeFileDialogChoice(*dialog, params);
    FileName = params.FileName;
    Files = params.Files;
    FilterIndex = params.FilterIndex;
    return true;
}

TOpenAstroDialog::TOpenAstroDialog()
{
    // The controls are children of the panel and die with it, so the raw pointers need no delete.
    vcl::TPanel& panel = *picturePanel_;
    panel.setFont(QFont(QStringLiteral("Tahoma")));
    panel.setMinimumSize(kAstroPanelWidth, kAstroPanelHeight);
    paintBox_ = new vcl::TPaintBox(&panel);
    paintBox_->setObjectName(QStringLiteral("PicturePaintBox"));
    paintBox_->setGeometry(5, 5, 208, 180);
    checkPreview_ = new vcl::TCheckBox(&panel);
    checkPreview_->setObjectName(QStringLiteral("CheckPreview"));
    checkPreview_->SetText(QStringLiteral("Preview"));
    checkPreview_->SetChecked(true);
    checkPreview_->setGeometry(228, 6, 198, 22);
    headerLabel_ = new vcl::TLabel(&panel);
    headerLabel_->setObjectName(QStringLiteral("HeaderLabel"));
    headerLabel_->setGeometry(228, 28, 198, 22);
    header_ = new vcl::TMemo(&panel);
    header_->setObjectName(QStringLiteral("FITS_Header"));
    header_->setGeometry(kMemoFirstLeft, 46, 198, 137);
    header_->setReadOnly(true);
    header_->setFocusPolicy(Qt::NoFocus);
    header_->setFrameShape(QFrame::NoFrame);
    header_->setLineWrapMode(QPlainTextEdit::NoWrap);
    header_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header_->setFont(QFont(QStringLiteral("Tahoma")));
    vcl::SetControlColor(*header_, vcl::clBtnFace);
    vcl::SetControlFontColor(*header_, kHeaderTextColor);
}

TOpenAstroDialog::~TOpenAstroDialog() = default;

void TOpenAstroDialog::PlacePanel(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    // rowCount() is the first index after the existing rows, so the panel gets a row of its own
    // across the full width.
    grid->addWidget(picturePanel_.get(), grid->rowCount(), 0, 1, grid->columnCount());
}

void TOpenAstroDialog::PlacePreviewControls()
{
    const vcl::TPanel& panel = *picturePanel_;
    // The sizes use the left edge from before the move, so the first two placements differ: in a
    // 436 x 192 panel the first computes a width of 436 - 12 - 228 = 196 for x 220, the second 436
    // - 12 - 220 = 204. The height is 192 - 4 - 46 = 142 both times.
    const QRect memo = header_->geometry();
    header_->setGeometry(kMemoLeft, 46, panel.width() - 12 - memo.left(), panel.height() - 4 - memo.top());
    for (QWidget* control : {static_cast<QWidget*>(checkPreview_), static_cast<QWidget*>(headerLabel_)})
        control->resize(panel.width() - control->x() - 16, control->height());
}

TOpenPaletteDialog::TOpenPaletteDialog()
{
    Filter = kGraphicFilesFilter;
    vcl::TPanel& panel = *picturePanel_;
    panel.setFixedWidth(52);
    panel.setMinimumHeight(200);
    // The panels' own borders and bevels are their margins.
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pictureLabel_ = new vcl::TLabel(&panel);
    pictureLabel_->setObjectName(QStringLiteral("PictureLabel"));
    pictureLabel_->SetText(QStringLiteral("Palette:"));
    pictureLabel_->setFixedHeight(23);
    pictureLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(pictureLabel_);
    paintPanel_ = new vcl::TPanel(&panel);
    paintPanel_->setObjectName(QStringLiteral("PaintPanel"));
    paintPanel_->SetBevelOuter(vcl::bvLowered);
    paintPanel_->SetBevelInner(vcl::bvRaised);
    // Stretch 1 against the label's fixed 23 pixels gives the colour area the remaining height.
    column->addWidget(paintPanel_, 1);
    auto* fill = new QVBoxLayout(paintPanel_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    paintBox_ = new vcl::TPaintBox(paintPanel_);
    paintBox_->setObjectName(QStringLiteral("PaintBox"));
    fill->addWidget(paintBox_);
}

TOpenPaletteDialog::~TOpenPaletteDialog() = default;

void TOpenPaletteDialog::PlacePanel(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    // columnCount() is the first free column, so the panel stands right of the controls and spans
    // their rows.
    grid->addWidget(picturePanel_.get(), 0, grid->columnCount(), grid->rowCount(), 1);
}

} // namespace ov
