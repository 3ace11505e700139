#pragma once

#include "vcl/TForm.h"

#include <QTextBrowser>
#include <QUrl>

#include <string>

namespace ov {

// The program's help window: shows the pages of the Help folder and follows
// their links between them; links that leave the folder go to the desktop's
// browser. One window for the program, brought to the front with each page.
class TFormHelp : public vcl::TForm
{
public:
    explicit TFormHelp(QWidget* parent = nullptr);

    QTextBrowser Browser{this};

    // Shows the page at Path (the page "Every built-in function" is added
    // where a page asks for it); false when the file cannot be read.
    bool ShowPage(const std::string& path);

protected:
    void FormClose(vcl::TCloseAction& action) override;

private:
    // The page shown; its links resolve from it.
    QUrl page_;
};

// Help requests show their pages in the help window; Release frees the window
// and gives the pages back to the desktop's browser.
void InstallHelpWindow();
void ReleaseHelpWindow();

} // namespace ov
