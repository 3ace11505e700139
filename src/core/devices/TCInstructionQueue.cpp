/*
 * Holds the camera's pending driver calls in arrival order, with peeking and removing kept apart
 * so that the head stays visible while it is carried out.
 */
#include "devices/TCInstructionQueue.h"

#include <algorithm>

namespace ov {

bool TCInstructionQueue::Push(const TCInstruction& instruction, bool forced)
{
    std::lock_guard lock(mutex_);
    if (slots_.size() >= static_cast<size_t>(kCapacity)) return false;
    // The head is compared too, so a second OpGetTemperature is refused while the first still
    // runs. Forced skips this test but not the capacity limit.
    if (!forced && std::any_of(slots_.begin(), slots_.end(), [&instruction](const TCInstruction& waiting) {
            return waiting.Opcode == instruction.Opcode;
        }))
        return false;
    slots_.push_back(instruction);
    return true;
}

bool TCInstructionQueue::Peek(TCInstruction& instruction) const
{
    std::lock_guard lock(mutex_);
    if (slots_.empty()) {
        // The reset also releases any Buffer that the caller's variable still held.
        instruction = TCInstruction{};
        return false;
    }
    instruction = slots_.front();
    return true;
}

bool TCInstructionQueue::Pop()
{
    std::lock_guard lock(mutex_);
    if (slots_.empty()) return false;
    slots_.pop_front();
    return true;
}

void TCInstructionQueue::Clear()
{
    std::lock_guard lock(mutex_);
    slots_.clear();
}

bool TCInstructionQueue::IsEmpty() const
{
    std::lock_guard lock(mutex_);
    return slots_.empty();
}

int32_t TCInstructionQueue::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(slots_.size());
}

} // namespace ov
