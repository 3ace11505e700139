/*
 * Lets the user pick a monospaced font for the light and for the dark theme, with a bold flag for
 * either and one shared size, and try them on a sample text. A single dialog is made on first use
 * and kept: ShowMonoFontsDialog loads the caller's choice with Preset, runs the dialog modally and
 * copies the result back only on OK. PreviewDark says which theme the sample shows; clicking a
 * list or a bold button switches it and redraws.
 */
#include "script/fMonoFonts.h"

#include "base/Colors.h"
#include "script/ScriptDialogRules.h"
#include "ui/Look.h"
#include "ui/TranslatedText.h"
#include "vcl/TLabel.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace ov {

namespace {

QPointer<TFormMonoFonts> gMonoFontsDialog;

constexpr const char* kMonoFontsSample = "x = 1.234 : y = 56 : z = x * y\n"
                                         "for i = 1 to telescope.list.count\n"
                                         "  ra = telescope.list.ra(i)\n"
                                         "  dec = telescope.list.dec(i)\n"
                                         "  name$ = telescope.list.name$(i)\n"
                                         "  print ra; dec; name$\n"
                                         "next\n"
                                         "print \"done\"";

std::vector<std::string> SystemMonospacedFonts()
{
    std::vector<TFontFamilyPitch> families;
    for (const QString& family : QFontDatabase::families())
        families.push_back({family.toStdString(), QFontDatabase::isFixedPitch(family)});
    return ListMonospacedFonts(families);
}

// Selects the first entry before looking for the name, so a stored font that is no longer
// installed still leaves a selection. Only an empty list ends up with none, and SelectedFont then
// returns an empty string.
void SelectFont(vcl::TListBox& list, const std::string& name)
{
    list.SetItemIndex(list.count() > 0 ? 0 : -1);
    const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(name), Qt::MatchExactly);
    if (!found.isEmpty()) list.setCurrentItem(found.first());
}

std::string SelectedFont(const vcl::TListBox& list)
{
    return list.currentItem() != nullptr ? list.currentItem()->text().toStdString() : std::string();
}

} // namespace

TFormMonoFonts::TFormMonoFonts(QWidget* parent) : vcl::TForm(parent)
{
    Position = vcl::poMainFormCenter;
}

// The lists, buttons and edits are members with the form as parent, so they go with the members
// before the form deletes its remaining children. The labels come from new and are left to the
// form.
void TFormMonoFonts::FormCreate()
{
    SetText(TranslatedText("Font"));
    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* text) {
        auto* l = new vcl::TLabel(this);
        l->SetText(TranslatedText(text));
        return l;
    };
    grid->addWidget(label("Light theme"), 0, 0);
    grid->addWidget(&CBLight, 1, 0);
    grid->addWidget(&ButBoldLight, 2, 0);
    grid->addWidget(label("Dark theme"), 0, 1);
    grid->addWidget(&CBDark, 1, 1);
    grid->addWidget(&ButBoldDark, 2, 1);
    grid->addWidget(label("Size"), 3, 0);
    grid->addWidget(&EdSize, 3, 1);
    grid->addWidget(label("Example"), 4, 0);
    grid->addWidget(&Memo1, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(&ButOK);
    buttons->addWidget(&ButCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    for (vcl::TButton* bold : {&ButBoldLight, &ButBoldDark}) {
        bold->SetText("B");
        bold->setCheckable(true);
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
    ButBoldLight.OnClick = [this](vcl::TComponent*) {
        PreviewDark = false;
        ShowSample();
    };
    ButBoldDark.OnClick = [this](vcl::TComponent*) {
        PreviewDark = true;
        ShowSample();
    };
    // itemClicked comes from the mouse only, so the selections made by Preset do not switch
    // PreviewDark.
    QObject::connect(&CBLight, &QListWidget::itemClicked, this, [this] {
        PreviewDark = false;
        ShowSample();
    });
    QObject::connect(&CBDark, &QListWidget::itemClicked, this, [this] {
        PreviewDark = true;
        ShowSample();
    });
    // Sizes are stored as a difference from 10, so the limits 8 and 20 stand for deltas of -2 and
    // 10.
    EdSize.MinValue = 8;
    EdSize.MaxValue = 20;
    EdSize.Increment = 0.5;
    EdSize.SetValue(10);
    QObject::connect(&EdSize, &QLineEdit::textChanged, this, [this] {
        // Values set by the code leave the sample alone; only a change made while the field has
        // the focus redraws it.
        if (EdSize.hasFocus()) ShowSample();
    });
    Memo1.setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1.setPlainText(QString::fromUtf8(kMonoFontsSample));
    ButOK.SetText(TranslatedText("OK"));
    ButOK.ModalResult = vcl::mrOk;
    ButOK.SetDefault(true);
    ButCancel.SetText(TranslatedText("Cancel"));
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    for (const std::string& name : SystemMonospacedFonts()) {
        CBLight.addItem(QString::fromStdString(name));
        CBDark.addItem(QString::fromStdString(name));
    }
    PreviewDark = IsDarkSkin();
}

void TFormMonoFonts::Preset(bool previewDark, const TChoice& choice)
{
    SelectFont(CBLight, choice.Light);
    SelectFont(CBDark, choice.Dark);
    EdSize.SetValue(10 + choice.SizeDelta);
    ButBoldLight.setChecked(choice.BoldLight);
    ButBoldDark.setChecked(choice.BoldDark);
    PreviewDark = previewDark;
}

TFormMonoFonts::TChoice TFormMonoFonts::GetChoice() const
{
    TChoice choice;
    choice.Light = SelectedFont(CBLight);
    choice.Dark = SelectedFont(CBDark);
    // GetValue is not a const method, hence the cast in this const one.
    choice.SizeDelta = const_cast<TNumEdit&>(EdSize).GetValue() - 10;
    choice.BoldLight = ButBoldLight.isChecked();
    choice.BoldDark = ButBoldDark.isChecked();
    return choice;
}

// Builds the sample's font and colours afresh from the controls, taking the list and the bold
// button of the theme in PreviewDark.
void TFormMonoFonts::ShowSample()
{
    QPalette palette = Memo1.palette();
    QFont font(QString::fromStdString(SelectedFont(PreviewDark ? CBDark : CBLight)));
    font.setBold(PreviewDark ? ButBoldDark.isChecked() : ButBoldLight.isChecked());
    if (PreviewDark) {
        palette.setColor(QPalette::Base, QColor(36, 36, 36));
        palette.setColor(QPalette::Text, QColor(239, 239, 239));
    } else {
        // Under a dark skin the application's own base colour would be dark, so the light preview
        // uses a fixed near-white there.
        palette.setColor(QPalette::Base, IsDarkSkin() ? QColor(250, 250, 250)
                                                      : QApplication::palette().color(QPalette::Base));
        palette.setColor(QPalette::Text, Qt::black);
    }
    SetFontSizeStep(font, EdSize.GetValue() - 10);
    Memo1.setPalette(palette);
    Memo1.setFont(font);
}

vcl::TModalResult ShowMonoFontsDialog(bool previewDark, TFormMonoFonts::TChoice& choice)
{
    // The dialog outlives each call, so Preset must run every time or the previous, perhaps
    // cancelled, input would show again.
    if (gMonoFontsDialog.isNull()) gMonoFontsDialog = vcl::CreateForm<TFormMonoFonts>();
    gMonoFontsDialog->Preset(previewDark, choice);
    const vcl::TModalResult result = gMonoFontsDialog->ShowModal();
    if (result == vcl::mrOk) choice = gMonoFontsDialog->GetChoice();
    return result;
}

void DestroyMonoFontsDialog()
{
    delete gMonoFontsDialog.data();
}

} // namespace ov
