#pragma once

#include "app/link/OrveticaLink.h"
#include "devicewindows/ILinkWindow.h"
#include "vcl/TForm.h"

namespace ov {

class TMainForm;

// The link window: never shown; it carries the remote link for the run and
// gives it the main window's services (opening a handed-over file, the
// camera control and script windows, closing the program).
class TFormOrveticaLink : public vcl::TForm, public ILinkWindow
{
public:
    explicit TFormOrveticaLink(TMainForm& main);

    TOrveticaLink Link;
    TOrveticaLink& RemoteLink() override { return Link; }

    // A copy-data request of another process.
    int32_t WndProc(const platform::TCopyDataRequest& request) { return Link.WndProc(request); }

protected:
    void FormCreate() override;

private:
    TMainForm& main_;
};

} // namespace ov
