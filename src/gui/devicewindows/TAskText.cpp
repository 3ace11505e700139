/*
 * Edits a text of several lines that is stored with its line breaks encoded: decoded into the
 * memo, encoded again into Result on OK. The line count drives the buttons after each change, so
 * OK and the template offer swap places as the text grows or shrinks.
 */
#include "devicewindows/TAskText.h"

#include "base/LineCodings.h"
#include "vcl/FormRegistry.h"

namespace ov {

namespace {

// More lines than this make a list worth keeping.
constexpr int32_t kFewestLines = 2;

// A decoded text in the memo: one line per line break, CR LF or not.
QString MemoText(const std::string& encoded)
{
    QString text = QString::fromStdString(DecodeLineBreaks(encoded));
    // The pairs go first; with lone CRs replaced first, "a\r\nb" would gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TAskText* AskText()
{
    return vcl::FindForm<TAskText>();
}

TAskText& AskTextSetup(const std::string& caption, const std::string& text, const std::string& templ)
{
    TAskText* ask = AskText();
    if (!ask) ask = vcl::CreateForm<TAskText>(nullptr);
    ask->SetCaption(QString::fromStdString(caption));
    ask->Template = templ;
    ask->Memo1.SetText(MemoText(text));
    return *ask;
}

TAskText::TAskText(QWidget* parent) : TAskPrompt(parent)
{
    Memo1.setGeometry(12, 12, 320, 200);
    ButTemplate.setGeometry(12, 224, 90, 26);
    ButOK.setGeometry(164, 224, 80, 26);
    ButCa.setGeometry(252, 224, 80, 26);
    ButTemplate.SetText("Template");
    ButTemplate.SetVisible(false);
    SetUpOkCancel(ButOK, ButCa);
    Memo1.OnChange = [this](vcl::TComponent*) { Memo1Change(); };
    ButTemplate.OnClick = [this](vcl::TComponent*) { ButTemplateClick(); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    setFixedSize(344, 262);
    // Brings the buttons in line with the memo before the first change.
    Memo1Change();
}

void TAskText::Memo1Change()
{
    // Two lines keep OK disabled and the template on offer; a third swaps them.
    const bool enough = Memo1.LineCount() > kFewestLines;
    ButOK.SetEnabled(enough);
    ButTemplate.SetVisible(!enough);
}

void TAskText::ButTemplateClick()
{
    Memo1.SetText(MemoText(Template));
    // Hidden after the text is set, because the change handler shows the button again for a
    // template of two lines or fewer.
    ButTemplate.SetVisible(false);
}

void TAskText::FormShow()
{
    Memo1.setFocus();
}

void TAskText::ButOKClick()
{
    Result = EncodeLineBreaks(Memo1.Lines().join(QStringLiteral("\r\n")).toStdString());
    SetModalResult(vcl::mrOk);
}

} // namespace ov
