#pragma once

#include "documents/view/ImaPanel.h"
#include "ui/TMXTrack.h"
#include "ui/TQKLang.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

// The JPEG save dialog: the user picks the compression of the displayed
// picture while seeing the result. Every slider change compresses the picture
// into memory at once; the caption and the labels show the size, and the
// preview shows the decoded JPEG (or, with Compare, the picture itself). The
// dialog writes no file: after OK, JpegBytes holds the file for the chosen
// compression.
//
//   form->SetBitmap(&displayBitmap);
//   if (form->ShowModal() == vcl::mrOk) WriteFile(name, form->JpegBytes);
class TFormJpeg : public vcl::TForm
{
public:
    explicit TFormJpeg(QWidget* parent = nullptr);

    TImaPanel* ImPanel;
    QWidget PanelBottom{this};
    TMXTrack TBJpeg{&PanelBottom};
    vcl::TButton ButIn{&PanelBottom};
    vcl::TButton ButOut{&PanelBottom};
    vcl::TButton ButFullScreen{&PanelBottom};
    vcl::TButton ButOk{&PanelBottom};
    vcl::TButton ButCancel{&PanelBottom};
    vcl::TButton ButCompare{&PanelBottom};
    vcl::TLabel STCompression{&PanelBottom};
    vcl::TLabel STFileSize{&PanelBottom};
    vcl::TLabel STZoom{&PanelBottom};
    TQKLang QKLang1{this};

    // The compressed file of the last encoding.
    std::string JpegBytes;

    // The picture to compress (not owned; it must outlive the showing).
    void SetBitmap(const vcl::TBitmap* bitmap);

    // The compression of the last encoding; -1 forces a new one.
    int32_t LastCompression() const { return lastCompression_; }
    // The preview shows the picture itself.
    bool Comparing() const { return comparing_; }
    // What the preview shows: the decoded JPEG, or the picture while
    // comparing; null before SetBitmap and after closing.
    const vcl::TBitmap* PreviewBitmap() const;

    // The caption and the labels for a file of Size bytes at Compression %.
    void ShowFileSize(int32_t compression, int64_t size);

    // The mouse wheel: Delta > 0 for a forward turn.
    void FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool middleDown, bool& handled);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The slider's change handler; FromShow: the show step's own call.
    void TBJpegChange(bool fromShow, bool fromSlider);
    void ShowZoom();
    void Repaint();
    void ImPanelPaint();
    void ButCompareClick();
    void ButFullScreenClick();

    int32_t lastCompression_ = -1;
    const vcl::TBitmap* source_ = nullptr;
    std::unique_ptr<vcl::TBitmap> working_;
    bool comparing_ = false;
};

// Frees the window File › Optimize JPEG makes once and keeps for its next
// use, if there is one: it has no parent to take it along, and goes with the
// program instead of outliving the application.
void ReleaseJpegWindow();

} // namespace ov
