/*
 * Hands the remote link the main window's services as a set of callbacks, filled in once when the
 * link window is created. Through them the link can open files, load script text, show or close
 * the camera and script windows, and ask the main window to close.
 */
#include "app/link/fLink.h"

#include "app/mainwindow/MainForm.h"
#include "devicewindows/IFormScript.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/fScript.h"
#include "vcl/Application.h"
#include "vcl/TTextEditor.h"

namespace ov {

namespace {

// Shows or closes Window when it exists, then handles what that set off.
void ShowOrClose(QWidget* window, bool show)
{
    if (window == nullptr) return;
    if (show)
        window->show();
    else
        window->close();
    vcl::ProcessMessages();
}

} // namespace

TFormOrveticaLink::TFormOrveticaLink(TMainForm& main) : main_(main)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle("REVoduviv9.0");
}

void TFormOrveticaLink::FormCreate()
{
    Link.Hooks.OpenFile = [this](const std::string& path) { main_.CopyDataOpenFile(path); };
    Link.Hooks.EnsureScriptWindows = [this] { main_.ShowCameraControl(); };
    Link.Hooks.SetScriptSource = [](const std::string& text) {
        // Without a script window or its source editor the text is dropped, so the script windows
        // have to exist beforehand.
        if (auto* script = dynamic_cast<TFormScript*>(FormScript()); script && script->MemoSource)
            script->MemoSource->setText(QString::fromStdString(text));
    };
    Link.Hooks.ShowScriptWindows = [](bool show) {
        ShowOrClose(dynamic_cast<QWidget*>(FormScript()), show);
        ShowOrClose(dynamic_cast<QWidget*>(FormGUIMain()), show);
    };
    Link.Hooks.CloseMainWindow = [this] { main_.close(); };
}

} // namespace ov
