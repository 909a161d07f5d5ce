#pragma once

#include <boost/any.hpp>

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

}  // namespace TestSupport
