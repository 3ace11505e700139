/*
 * Connects a text editor to the engine's formula slots. Typing sends the text to the engine, while
 * ShowSlot brings the engine's text and caption back after FormCreate or an arrow has called
 * SlotStep.
 */
#include "dialogs/fFormula.h"

#include "ui/ScreenFonts.h"

#include <QFont>

namespace ov {

TFormFormula::TFormFormula(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Formula");
    HelpContext = 630;
    AttachFrame(Engine);
    LabV.SetText("v =");
    Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stored formulas keep their lines in CR LF.
    Memo1.OnChange = [this](vcl::TComponent*) {
        // The editor's "a\nb" reaches the engine as "a\r\nb"; ShowSlot takes the carriage returns
        // out again.
        Engine.TextChanged(Memo1.Text().replace('\n', QStringLiteral("\r\n")).toStdString());
    };
    But1.SetText(QString::fromUtf8("\u25b2"));
    But2.SetText(QString::fromUtf8("\u25bc"));
    But1.OnClick = [this](vcl::TComponent* sender) { But1Click(sender); };
    But2.OnClick = [this](vcl::TComponent* sender) { But1Click(sender); };
    Engine.FocusEditor = [this] { Memo1.setFocus(); };
    FinishLayout(5);
    LabV.setGeometry(10, 20, 30, 18);
    Memo1.setGeometry(40, 18, 280, 136);
    But1.setGeometry(326, 18, 24, 24);
    But2.setGeometry(326, 46, 24, 24);
}

void TFormFormula::FormCreate()
{
    TLiveFilterForm::FormCreate();
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    font.setStyleHint(QFont::Monospace);
    Memo1.setFont(font);
    // A step of 0 comes before the first ShowSlot, so the form starts with the engine's current
    // text and caption.
    Engine.SlotStep(0);
    ShowSlot();
}

void TFormFormula::But1Click(vcl::TComponent* sender)
{
    Engine.SlotStep(sender == &But1 ? -1 : 1);
    ShowSlot();
}

void TFormFormula::ShowSlot()
{
    const QString text = QString::fromStdString(Engine.Text()).remove('\r');
    // Text that is already shown is not set again. The comparison works only because the carriage
    // returns are gone from the engine's text.
    if (Memo1.Text() != text) Memo1.SetText(text);
    setWindowTitle(QString::fromStdString(Engine.Caption()));
}

} // namespace ov
