/*
 * Converts the kernel grid to and from its text file, with or without a file dialog in front.
 * Writing and reading both flip the rows, so a saved kernel comes back the same way up. The load
 * and save functions return false for a cancelled dialog as well as for a failure.
 */
#include "dialogs/KernelFile.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/ConvKernel.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/TextFileUTF8.h"
#include "vcl/FileDialogParams.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

namespace ov {

std::vector<std::string> KernelFileLines(const TKernelGrid& grid)
{
    std::vector<std::string> lines{"15", "15", "MONO"};
    lines.reserve(3 + TKernelGrid::kSide * TKernelGrid::kSide);
    // Grid row 14 is written first, so cell (c, g) lands at line index 3 + (14 - g) * 15 + c; cell
    // (0, 14) is at index 3. ReadKernelFile relies on this order.
    for (int32_t g = TKernelGrid::kSide - 1; g >= 0; --g)
        for (int32_t c = 0; c < TKernelGrid::kSide; ++c)
            lines.push_back(grid.Cell(c, g));
    return lines;
}

bool ReadKernelFile(TKernelGrid& grid, const std::string& fileName, std::string& caption)
{
    TAImage image;
    // Returning here leaves both grid and caption untouched.
    if ((OpenImageFile(fileName, 0, nullptr, image) & kStatusNotLoaded) != 0) return false;
    // Image row 0 goes to grid row 14. Cells are rewritten with six significant digits, so a saved
    // 0.33333333 returns as 0.333333.
    for (int32_t i = 0; i < TKernelGrid::kSide; ++i)
        for (int32_t c = 0; c < TKernelGrid::kSide; ++c)
            grid.Cell(c, TKernelGrid::kSide - 1 - i) =
                vcl::Format("%.6g", {image.GetPixelGrayOr(c, i, 0.0f)});
    // Removing the earlier file name keeps names from piling up: "Kernel - a.cnv" becomes "Kernel
    // - b.cnv".
    const size_t cut = caption.find(" - ");
    if (cut != std::string::npos && cut > 0) caption.resize(cut);
    caption += " - " + std::string(ExtractFileName(fileName));
    return true;
}

bool WriteKernelFile(const TKernelGrid& grid, const std::string& fileName)
{
    if (platform::SaveStringListUTF8(fileName, KernelFileLines(grid), false)) return true;
    vcl::ShowWriteErrorBox();
    return false;
}

bool LoadKernelFile(TKernelGrid& grid, std::string& caption)
{
    vcl::TFileDialogParams dialog;
    dialog.DefaultExt = "cnv";
    dialog.Filter = "Convolution files  *.cnv|*.cnv|All files  *.*|*.*";
    dialog.InitialDir = GlobalOptions.ConvolutionDir();
    if (!vcl::UiServices().OpenFileDialog(dialog)) return false;
    return ReadKernelFile(grid, dialog.FileName, caption);
}

bool SaveKernelFile(const TKernelGrid& grid)
{
    vcl::TFileDialogParams dialog;
    dialog.DefaultExt = "cnv";
    dialog.Filter = "Convolution files  *.cnv|*.cnv";
    dialog.InitialDir = GlobalOptions.ConvolutionDir();
    dialog.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(dialog)) return false;
    return WriteKernelFile(grid, dialog.FileName);
}

} // namespace ov
