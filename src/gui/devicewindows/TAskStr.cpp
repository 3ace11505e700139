/*
 * Asks for one line of text and, when told to, enables OK only while the line reads as a sky
 * position. Setup comes first and EnableCoordinateCheck after it, because Setup turns the check
 * off. OK stores text and caption in a memory shared by the program, from which a later Setup with
 * the same caption can start.
 */
#include "devicewindows/TAskStr.h"

#include "base/TextParsers.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"

namespace ov {

TAskStr* AskStr()
{
    return vcl::FindForm<TAskStr>();
}

TAskStr::TMemory& TAskStr::Memory()
{
    static TMemory memory;
    return memory;
}

// The sign is searched from the second character on, so a lone leading sign, as in "+10 20", does
// not count.
bool IsCoordinateText(const std::string& text)
{
    double ra = 0;
    double dec = 0;
    // The sign keeps a pair of bare numbers (a pixel position, say) out.
    return ParseRADecText(text, ra, dec, true) && text.find_first_of("+-", 1) != std::string::npos;
}

TAskStr::TAskStr(QWidget* parent) : TAskPrompt(parent)
{
    KeyPreview = true;
    Ed1.setGeometry(12, 14, 300, 24);
    ButOK.setGeometry(144, 52, 80, 26);
    ButCa.setGeometry(232, 52, 80, 26);
    SetUpOkCancel(ButOK, ButCa);
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    Ed1.OnChange = [this](vcl::TComponent*) { CheckCoordinates(); };
    setFixedSize(324, 90);
}

void TAskStr::Setup(const std::string& caption, const std::string& start, bool remember)
{
    SetCaption(QString::fromStdString(caption));
    const bool recall = remember && !Memory().Caption.empty() && Memory().Caption == caption;
    // Turned off before the text is set, so a change event cannot judge the new text by the
    // previous showing's rule.
    checkCoordinates_ = false;
    Ed1.SetText(QString::fromStdString(recall ? Memory().Text : start));
    ButOK.SetEnabled(true);
}

void TAskStr::EnableCoordinateCheck()
{
    checkCoordinates_ = true;
    CheckCoordinates();
}

void TAskStr::CheckCoordinates()
{
    if (checkCoordinates_) ButOK.SetEnabled(IsCoordinateText(Ed1.Text().toStdString()));
}

void TAskStr::FormShow()
{
    Ed1.setFocus();
}

void TAskStr::FormClose(vcl::TCloseAction&)
{
    checkCoordinates_ = false;
    ButOK.SetEnabled(true);
}

void TAskStr::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_RETURN) {
        key = 0;
        // The key is consumed even when OK is disabled, so Enter then does nothing.
        if (ButOK.isEnabled()) ButOK.Click();
    } else if (key == vcl::VK_ESCAPE) {
        key = 0;
        ButCa.Click();
    }
}

void TAskStr::FormKeyPress(char16_t& key)
{
    // The edit would beep at Enter.
    if (key == u'\r') key = 0;
}

void TAskStr::ButOKClick()
{
    Text = Ed1.Text().toStdString();
    Memory().Text = Text;
    Memory().Caption = Caption().toStdString();
    SetModalResult(vcl::mrOk);
}

} // namespace ov
