#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CommonDialogs.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PngDecoder.h"

namespace TestSupport {

// The user of every save dialog from now on goes to the folder and saves under the name (ASCII).
inline void SaveDialogsChoose(const std::filesystem::path& folder, const std::string& name)
{
    const std::string folderText = folder.string();
    Win::SetFileDialogScript([folderText, name](Win::FileDialog& dialog) {
        dialog.OpenFolder(std::u16string(folderText.begin(), folderText.end()));
        dialog.SetFileName(std::u16string(name.begin(), name.end()));
        dialog.PressOk();
    });
}

// The PNG file's pixels as the editor's decoder reads them; null when it is missing or no PNG.
inline std::shared_ptr<UI::DIBits> ReadPicture(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return png.empty() ? nullptr : UI::DecodePng(static_cast<uint32_t>(png.size()), png.data(), 0.0f);
}

}  // namespace TestSupport
