#include "design/Screenshot.h"

#include <algorithm>
#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "design/Design.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PalettePng.h"
#include "ui/platform/FileDialogs.h"

namespace UI {

namespace {

constexpr const char* kLastFileNameValue = "LastScreenShotFilename";
constexpr const char* kLastFolderValue = "LastScreenShotFolder";

Win::HWND DialogOwner(const Frame& frame)
{
    return frame.GetHostWindow() != nullptr ? frame.GetHostWindow()->GetNativeHandle() : nullptr;
}

}  // namespace

std::shared_ptr<DIBits> CaptureFrameArea(Frame* frame, const Rect& area)
{
    auto* const context = frame != nullptr ? dynamic_cast<BaseMemoryDrawContext*>(frame->GetDrawContext()) : nullptr;
    if (context == nullptr || area.IsEmpty())
        return nullptr;
    const std::shared_ptr<DIBits> snapshot = context->Snapshot();
    if (snapshot == nullptr || snapshot->pixels == nullptr)
        return nullptr;
    const float scale = frame->GetDisplayScale();
    const Rect clamped = ClampToBits(area.Scale(scale), *snapshot);
    const auto width = static_cast<int32_t>(clamped.Width());
    const auto height = static_cast<int32_t>(clamped.Height());
    std::shared_ptr<DIBits> captured = DIBits::Create(Size(width, height), checked_value<uint32_t>());
    captured->scale = scale;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* from = snapshot->pixels.get() + int64_t{clamped.y1 + y} * snapshot->stride + clamped.x1;
        uint32_t* to = captured->pixels.get() + int64_t{y} * captured->stride;
        for (int32_t x = 0; x < width; ++x)
            to[x] = 0xFF000000u | from[x];
    }
    return captured;
}

void SaveScreenshot(Frame* frame)
{
    if (frame == nullptr)
        return;
    Util::ConfigFile settings{Canvas::kSettingsKey};
    const String lastName = settings.GetString(kLastFileNameValue, String(""));
    const FilePath lastFolder = FilePath::FromDirectoryText(settings.GetString(kLastFolderValue, String("")));

    const Win::HWND owner = DialogOwner(*frame);
    // The dialog and the question dispatch the thread's messages while they are open: the frame
    // may close meanwhile, and then nothing is taken of it.
    const std::weak_ptr<void> alive = frame->GetTrackableInternals();
    FilePath path = Native::ChooseSaveFile(lastFolder, lastName, String("Screenshots (*.png)"), String("*.png"),
                                           String("Save Screenshot"), owner);
    if (path.IsEmpty() || alive.expired())
        return;
    // Only the exact lower-case extension counts: shot.PNG becomes shot.PNG.png.
    if (path.Extension() != String("png"))
        path = FilePath(path.NativeText() + String(".png"));
    if (Util::File(path).Exists() &&
        !ShowMessageBoxResult(
            owner, String("Confirm Overwrite"),
            String("The file %1 already exists, are you sure you want to overwrite it?").Arg(path.FileName()), true,
            kIconQuestion))
        return;
    if (alive.expired())
        return;
    settings.SetString(kLastFolderValue, Canvas::ResourceOverrideFolderText(path.Parent().LexicallyNormal()));
    settings.SetString(kLastFileNameValue, path.FileName());

    const std::optional<Rect>& captureArea = GetDesign(*frame).GetCaptureArea();
    const Rect area = captureArea.value_or(Rect(0, frame->GetWidth() - 1, 0, frame->GetHeight() - 1));
    if (area.IsEmpty())
        return;
    const std::shared_ptr<DIBits> captured = CaptureFrameArea(frame, area);
    if (captured == nullptr)
        return;
    Bmp::Bitmap bitmap(static_cast<uint32_t>(captured->width), static_cast<uint32_t>(captured->height));
    for (int32_t y = 0; y < captured->height; ++y) {
        const uint32_t* pixel = captured->pixels.get() + int64_t{y} * captured->stride;
        float* const red = bitmap.RedRow(static_cast<uint32_t>(y));
        float* const green = bitmap.GreenRow(static_cast<uint32_t>(y));
        float* const blue = bitmap.BlueRow(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < captured->width; ++x) {
            red[x] = static_cast<float>((pixel[x] >> 16) & 0xFFu);
            green[x] = static_cast<float>((pixel[x] >> 8) & 0xFFu);
            blue[x] = static_cast<float>(pixel[x] & 0xFFu);
        }
    }
    Bmp::PngOptions options;
    options.filterChoice = 5;
    options.strategyChoice = 0;
    options.memoryLevel = 9;
    options.paletteAllowed = true;
    options.sortPalette = true;
    // A failed write leaves no message, and no broken file.
    Bmp::WritePalettePng(path.NativeText(), bitmap, true, options);
}

}  // namespace UI
