#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

// The 16-bit image buffer of a fast or guide exposure. The camera object
// shares it with the caller, so a buffer the caller lets go of while its
// exposure is still queued or running stays alive until the driver is done.
using TCameraFrameBuffer = std::shared_ptr<std::vector<uint16_t>>;

// What the camera's worker does with an instruction; each opcode is queued by
// the TACamera operation of the same name. Opcode 9 is unused, and any other
// value is taken off the queue without action.
enum TCOpcode : uint8_t
{
    OpFastExposure = 1,    // fast exposure into Buffer
    OpGuideExposure = 2,   // guide exposure into Buffer
    OpStartExposure = 3,   // begin a long exposure
    OpStopExposure = 4,    // stop the long exposure
    OpGetStatistics = 5,   // driver statistics text into the cache
    OpGetTemperature = 6,  // driver temperature into the cache
    OpReadCameraOK = 7,    // driver OK answer into the cache
    OpSetCooler = 8,       // setpoint ValueA, power ValueB
    OpTelescopeRelay = 10, // TelescopeCode, RelayArgument; reply kept
    OpWheelRelay = 11,     // WheelCode, RelayArgument; reply kept
    OpApplyWindow = 12,    // window slot SlotOrOverride, then its frame size
    OpModifyWindow = 13,   // Ints[0..3]; result kept
    OpExtCommand = 14,     // code Ints[0], argument Ints[1]
    OpGetGain = 15,
    OpGetOffset = 16,
    OpSetGain = 17, // ValueA
    OpSetOffset = 18,
};

// One queued driver call with its arguments.
struct TCInstruction
{
    uint8_t Opcode = 0;
    double Seconds = 0.0; // exposure time
    float ValueA = 0.0f;  // cooler setpoint, gain or offset
    float ValueB = 0.0f;  // cooler power in percent
    int32_t Light = 1;    // 1 light frame, 0 dark frame
    // The window slot of opcode 12; for opcodes 1 and 2 whether the exposure
    // was allowed to be queued during a long exposure.
    int32_t SlotOrOverride = 0;
    int32_t RelayArgument = 0;
    std::array<int32_t, 4> Ints{};
    TCameraFrameBuffer Buffer;
    uint8_t TelescopeCode = 0;
    uint8_t WheelCode = 0;
};

// The camera's instructions, oldest first. The worker leaves an instruction
// at the head until it has carried it out, so the one being carried out
// still counts as waiting. Every operation takes the queue's own lock; any
// thread may call them.
class TCInstructionQueue
{
public:
    static constexpr int32_t kCapacity = 99;

    // Appends Instruction. Refused when kCapacity instructions wait and,
    // unless Forced, when one with the same opcode waits.
    bool Push(const TCInstruction& instruction, bool forced);
    // Copies the head; false, with opcode 0, when the queue is empty.
    bool Peek(TCInstruction& instruction) const;
    // Removes the head; false when the queue is empty.
    bool Pop();
    void Clear();
    bool IsEmpty() const;
    int32_t Count() const;

private:
    mutable std::mutex mutex_;
    std::deque<TCInstruction> slots_;
};

} // namespace ov
