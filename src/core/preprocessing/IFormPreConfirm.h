#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAImage;

// The answers of the confirmation window.
enum TPreConfirmAnswer : int32_t
{
    kConfirmWaiting = 0,
    kConfirmAccept = 1,
    kConfirmSkip = 2,
    kConfirmStop = 3,
};

// The confirmation window of a preprocessing run as the run reaches it: it
// shows each frame with its step, progress and alignment, and with "Confirm
// all images", manual alignment or a failed alignment it waits for the
// user's answer. The GUI installs its window through
// vcl::TFormFactory<IFormPreConfirm>; without one the run uses
// THeadlessPreConfirm, which accepts every frame.
class IFormPreConfirm
{
public:
    virtual ~IFormPreConfirm() = default;

    // A run begins: the answer and the reference forgotten, the manual
    // alignment controls shown or hidden, the texts cleared, the window
    // placed the first time and shown; the answer buttons enabled (OK
    // focused) when the run will ask, else disabled.
    virtual void Prepare(bool manualAlign, bool answersEnabled) = 0;
    virtual void SetCaption(const std::string&) {}
    virtual void SetStepText(const std::string&) {}
    virtual void ShowFileName(const std::string&) {}
    virtual void SetProgress(int32_t, int32_t, bool) {}
    // The stored frames' combination, in thousandths: the last tenth of the
    // gauge.
    virtual void CombineProgress(int32_t) {}
    // The frame's data: name, displayed offsets, dark scales, planet rank.
    virtual void ShowImage(const std::string&, double, double, double, double, int32_t, bool) {}
    // The frame shown in the preview (Expand: the first frame grows it).
    virtual void SetImage(const TAImage&, bool) {}
    virtual void ClearImage() {}
    // A message such as "Insufficient disk space".
    virtual void ShowMessage(const std::string&) {}
    // Enables the answers (Skip only when AllowSkip), focuses OK, sets the
    // answer to 0 and processes messages until a button or key answers;
    // returns the answer (1 accept, 2 skip, 3 stop).
    virtual int32_t WaitForAnswer(bool allowSkip) = 0;
    virtual void DisableAnswers() {}
    // The answer field as it stands (3: Stop pressed meanwhile).
    virtual int32_t Answer() const = 0;
    // The confirmed centroid of the first frame becomes the reference.
    virtual void StoreReference() {}
    // The offsets the user clicked for manual alignment.
    virtual double OffsetX() const { return 0.0; }
    virtual double OffsetY() const { return 0.0; }
    // The run ends.
    virtual void CloseIfVisible() = 0;
    // The three-button question on a frame of another size, captioned with
    // the frame's name: 1 "Accept all", 2 "Skip", 3 "Stop", 0 closed.
    virtual int32_t AskThreeButtons(const std::string& caption, const std::string& message) = 0;
};

// The window without a screen: every frame accepted, no offsets.
class THeadlessPreConfirm : public IFormPreConfirm
{
public:
    void Prepare(bool, bool) override { answer_ = kConfirmWaiting; }
    int32_t WaitForAnswer(bool) override { return answer_ = kConfirmAccept; }
    int32_t Answer() const override { return answer_; }
    void CloseIfVisible() override {}
    int32_t AskThreeButtons(const std::string&, const std::string&) override { return kConfirmAccept; }

private:
    int32_t answer_ = kConfirmWaiting;
};

} // namespace ov
