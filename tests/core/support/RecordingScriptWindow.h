#pragma once

// A script window that reports the executor state a test sets and keeps the
// events the program posts to it, registered for its lifetime.

#include "devicewindows/IFormScript.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov::test {

class TRecordingScriptWindow : public IFormScript
{
public:
    TRecordingScriptWindow() { SetFormScript(this); }
    ~TRecordingScriptWindow() override { SetFormScript(nullptr); }
    void RunScriptByName(const std::string&) override {}
    void SetClosing() override {}
    void PostEvent(uint8_t code) override { Events.push_back(code); }
    uint8_t ExecutorState() const override { return State; }

    std::vector<int32_t> Events;
    uint8_t State = 0;
};

} // namespace ov::test
