#pragma once

#include <boost/any.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace TestSupport {

// Puts the objects a test layout's controls bind to ("dsp.<key>") under the canvas's "dsp" root.
inline void BindDspRoot(UI::Canvas& canvas, Controller::KeyValueCodingMap& dsp,
                        std::initializer_list<std::pair<const char*, Controller::KVCObject*>> objects)
{
    for (const auto& [key, object] : objects)
        dsp.SetValueForKey(key, boost::any(object));
    canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
}

// Writes a layout's text as `relativePath` in the folder and loads it into `root` the way the
// product loads its own layouts, with the folder as the resource-override folder.
inline bool LoadLayoutText(UI::Frame& frame, UI::Window& root, const ScratchFolder& folder,
                           const std::string& relativePath, const std::string& text)
{
    const std::filesystem::path file = folder.File(relativePath);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), String(relativePath.c_str()), &frame,
                                root.GetDesignInterface());
}

// Pixels of the window's rectangle, in frame coordinates, that `read` finds other than the
// background.
template <typename Read>
int InkPixels(const UI::Window& window, Read read, uint32_t background)
{
    int ink = 0;
    const UI::Rect r = window.GetFrameRect();
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
            ink += read(UI::Point(x, y)) != background;
    return ink;
}

}  // namespace TestSupport
