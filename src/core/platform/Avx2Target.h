#pragma once

// Compiles the functions between OV_AVX2_BEGIN and OV_AVX2_END for processors
// with AVX2, in a file whose other code runs anywhere; they may only be
// called once CPUHasAVX2 answered true. Both go after the file's includes: no
// inline function of a header may be compiled with AVX2 there and then be
// shared with code that runs anywhere.
//
// clang ignores the GCC target pragma; it takes the target as an attribute of
// every function that follows.
#if defined(__clang__)
#define OV_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define OV_AVX2_END _Pragma("clang attribute pop")
#else
#define OV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define OV_AVX2_END _Pragma("GCC pop_options")
#endif
