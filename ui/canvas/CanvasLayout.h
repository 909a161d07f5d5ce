#pragma once

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"

namespace Quendle {
class DesignInterface;
}

namespace UI {

class Frame;

// The five save options of the layout writer, each written or left out as a whole.
struct LayoutSaveOptions {
    bool xPosition = true;
    bool yPosition = true;
    bool width = true;
    bool height = true;
    bool properties = true;
};

// [ui-thread] Reads the .layout file at relativePath under baseFolder (the resource archive when
// the folder is the archive root, an empty text) and applies it through the design interface; a
// frame passes itself and no interface. False when the file is missing or invalid. The layout
// reader is not built yet: until it is, every call answers false and reads nothing.
bool LoadCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* design);

// [ui-thread] Writes the tree under the design interface (or the frame's) as a .layout file at
// relativePath under baseFolder. The layout writer is not built yet: until it is, false.
bool SaveCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* design, const LayoutSaveOptions& options);

// The canvas reaches the layout reader and writer through this, so that a test can stand in for
// them and see which paths are read and written, in which order.
class LayoutFileAccess {
public:
    virtual ~LayoutFileAccess();
    // [ui-thread] LoadCanvasLayout and SaveCanvasLayout.
    virtual bool Load(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* design);
    virtual bool Save(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* design, const LayoutSaveOptions& options);
};

}  // namespace UI
