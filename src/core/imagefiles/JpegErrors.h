#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace ov {

// libjpeg reports errors through a jump back into the decoding or encoding
// frame; no C++ object may live between that frame and the library.
//   TJpegErrors errors{};
//   info.err = jpeg_std_error(&errors.Manager);
//   errors.Manager.error_exit = JpegJumpOut;
//   errors.Manager.output_message = JpegOutputNothing;
//   if (setjmp(errors.Jump)) { ...the library failed... }
struct TJpegErrors
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// The error exit: jumps back to the frame that set TJpegErrors::Jump.
[[noreturn]] void JpegJumpOut(j_common_ptr info);
// The library's messages are not printed.
void JpegOutputNothing(j_common_ptr info);

} // namespace ov
