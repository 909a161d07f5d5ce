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

// The root element's name: "QxCanvasLayout" and the format version.
String MakeLayoutDocumentType();

// [ui-thread] Reads the .layout file at relativePath (the canvas's layout folder, "/", the key and
// ".layout") and applies it to the target window through its design interface; without a target
// its top-level entries name the frame's top-level windows. With a base folder the file is read
// from disk there first; with none, or when that fails, from the resource archive (its override
// folder first while the override is on). False, with no window changed, when the file is missing,
// does not parse, or has another root than MakeLayoutDocumentType(); entries that fail inside a
// valid file are skipped and the rest applies. The frame is the target's when none is given.
bool LoadCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* target);

// [ui-thread] Writes the tree under the root window (or, without one, the frame's top-level
// windows) as a .layout file at relativePath under baseFolder, CR LF line ends, four blanks per
// level; a window with a layout key goes into a file of its own beside it. The root's geometry and
// properties are written as the options say. False without a base folder or when a file cannot be
// written; a file is replaced only once its new text is complete.
bool SaveCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                      Quendle::DesignInterface* root, const LayoutSaveOptions& options);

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
