#pragma once

#include "vcl/UiServices.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ov::vcl {

// The services for tests: every call is recorded, box answers are scripted,
// key states are set by the test.
//
//   TRecordingUiServices ui;
//   SetUiServices(&ui);
//   ui.Answers.push_back(IDCANCEL);
//   ... code under test ...
//   EXPECT_EQ(ui.Boxes.at(0).Caption, "ERROR");
//   SetUiServices(nullptr);
class TRecordingUiServices : public IUiServices
{
public:
    struct TBoxCall
    {
        std::string Caption;
        std::string Text;
        uint32_t Flags = 0;
        bool operator==(const TBoxCall&) const = default;
    };

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    void SetCursor(TCursorKind kind) override { Cursors.push_back(kind); }
    bool IsKeyDown(int32_t virtualKey) override { return KeysDown.count(virtualKey) != 0; }
    void Beep() override { ++Beeps; }

    // Marks a key as down or up for IsKeyDown.
    void SetKeyDown(int32_t virtualKey, bool down);

    // Every box shown, in order.
    std::vector<TBoxCall> Boxes;
    // The answers of the next boxes, taken from the front; once used up a box
    // is answered with its first button.
    std::deque<int32_t> Answers;
    // Every cursor set, in order.
    std::vector<TCursorKind> Cursors;
    std::set<int32_t> KeysDown;
    int32_t Beeps = 0;
};

} // namespace ov::vcl
