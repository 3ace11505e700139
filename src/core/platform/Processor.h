#pragma once

#include <cstdint>

namespace ov::platform {

// Processor features, the process-wide switches for vector code and
// multithreading, the floating-point modes and the spin-wait pause.
// The feature tests are cached on first use; any thread may call them.

bool CPUHasERMS(); // enhanced fast string moves (CPUID leaf 7, EBX bit 9)
bool CPUHasAVX();  // AVX present and its registers saved by the operating system
bool CPUHasAVX2(); // CPUHasAVX and the AVX2 integer and permute instructions
bool CPUHasBMI();  // POPCNT and the BMI1 bit instructions (TZCNT, BLSR)
bool SSESupported();
bool CPUHasMMX();

bool UseSSE();      // SSESupported and the vector-code switch
bool UseAVX();      // CPUHasAVX and the vector-code switch
bool UseFastMove(); // CPUHasERMS, unless overridden by SetFastMove

void SetFastMove(bool on);
void SetPermitSSE(bool on);
bool GetPermitSSE();
void SetPermitMT(bool on);
bool GetPermitMT();

// Flush-to-zero and all SSE exceptions masked on this thread; the same control
// value is remembered for the worker threads the program starts later.
void SetFastFPUMode();
// Linux already starts every thread with all x87 exceptions masked and
// round-to-nearest, the state this call establishes on Windows. The x87
// precision is left at 64 bits: the C library's long double routines rely on
// it. Returns false.
bool ResetFPUControl();
// The SSE control value that newly started worker threads take over, or 0 when
// SetFastFPUMode was never called.
uint32_t DefaultThreadMxcsr();
// Applies DefaultThreadMxcsr to the calling thread when one was set.
void ApplyDefaultFPUMode();

// 200 PAUSE instructions: the back-off step of every busy wait.
void SpinPause();

bool Is64BitBuild();
bool LargeAddressSpace();

} // namespace ov::platform
