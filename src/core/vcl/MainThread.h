#pragma once

namespace ov {

// The calling thread is the one that started the program.
bool IsMainThread();

} // namespace ov
