#pragma once

// The MDI frame and the windows the command layer tells, as recording
// stand-ins: the frame lists image windows in the order of their activation;
// the dialogs and windows write their close notifications into the shared
// call log.

#include "core/documents/FakeWindows.h"
#include "documents/forms/IFormAppMacro.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/forms/IFormTric.h"
#include "documents/forms/LiveDialogs.h"
#include "tools/IFormMask.h"
#include "ui/IMDIFrame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ov::test {

class TFakeMDIFrame : public IMDIFrame
{
public:
    TFakeMDIFrame() { SetApplicationMDIFrame(this); }
    ~TFakeMDIFrame() override { SetApplicationMDIFrame(nullptr); }

    // Most recently activated first; null stands for a child that is not
    // an image window.
    std::vector<IMainChild*> Children;
    bool ActiveIsImage = true;

    void Add(IMainChild* child) { Children.insert(Children.begin(), child); }
    void Activate(IMainChild* child)
    {
        std::erase(Children, child);
        Children.insert(Children.begin(), child);
    }
    void Remove(IMainChild* child) { std::erase(Children, child); }

    IMainChild* ActiveMDIChild() const override
    {
        return Children.empty() || !ActiveIsImage ? nullptr : Children.front();
    }
    int32_t MDIChildCount() const override { return static_cast<int32_t>(Children.size()); }
    IMainChild* MDIChild(int32_t index) const override { return Children[static_cast<size_t>(index)]; }
};

// A live dialog that closes itself (clears its slot) when told of its
// document, as the real dialogs do.
class TFakeLiveDialog : public ILiveDialog
{
public:
    TFakeLiveDialog(TLiveDialog kind, TAstroDocument* document = nullptr) : kind_(kind), Document(document)
    {
        LiveDialog(kind_) = this;
    }
    ~TFakeLiveDialog() override
    {
        if (LiveDialog(kind_) == this) LiveDialog(kind_) = nullptr;
    }
    void DocumentClosing(TAstroDocument* document) override
    {
        Record(std::string(LiveDialogClassName(kind_)), "DocumentClosing");
        if (document == Document) LiveDialog(kind_) = nullptr;
    }
    void SetDocument(const TLiveLaunch& launch) override
    {
        Record(std::string(LiveDialogClassName(kind_)), "SetDocument");
        Launch = launch;
        Document = launch.Document;
    }
    void Show() override { Record(std::string(LiveDialogClassName(kind_)), "Show"); }
    TLiveLaunch Launch;

private:
    TLiveDialog kind_;

public:
    TAstroDocument* Document;
};

template <class Interface, void (*SetSlot)(Interface*)> class TFakeClosingWindow : public Interface
{
public:
    explicit TFakeClosingWindow(std::string name) : name_(std::move(name)) { SetSlot(this); }
    ~TFakeClosingWindow() override { SetSlot(nullptr); }
    void DocumentClosing(TAstroDocument*) override { Record(name_, "DocumentClosing"); }

private:
    std::string name_;
};

// The trichromy window: it records closings; it shows nothing.
class TFakeTric : public TFakeClosingWindow<IFormTric, &SetFormTric>
{
public:
    using TFakeClosingWindow::TFakeClosingWindow;
    bool Execute(bool) override { return false; }
    TTrichromyPost PostProcessing() const override { return {}; }
    void CopyPreviewLevels(TAImage&) const override {}
};
using TFakePreproc = TFakeClosingWindow<IFormPreproc, &SetFormPreproc>;
using TFakeAppMacro = TFakeClosingWindow<IFormAppMacro, &SetFormAppMacro>;

class TFakeMaskTools : public IFormMask
{
public:
    TFakeMaskTools() { SetFormMask(this); }
    ~TFakeMaskTools() override { SetFormMask(nullptr); }
    bool Visible = false;
    bool ButtonsEnabled = false;
    bool IsVisible() const override { return Visible; }
    void Show() override
    {
        Record("Mask", "Show");
        Visible = true;
    }
    void Close() override
    {
        Record("Mask", "Close");
        Visible = false;
    }
    void EnableButtons(bool enabled) override { ButtonsEnabled = enabled; }
    void ClickSmooth() override { Record("Mask", "Smooth"); }
    void ClickFormula() override { Record("Mask", "Formula"); }
    void ClickUndoRedo() override { Record("Mask", "UndoRedo"); }
};

} // namespace ov::test
