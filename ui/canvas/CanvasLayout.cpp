#include "ui/canvas/CanvasLayout.h"

namespace UI {

bool LoadCanvasLayout(const FilePath&, const String&, Frame*, Quendle::DesignInterface*)
{
    return false;
}

bool SaveCanvasLayout(const FilePath&, const String&, Frame*, Quendle::DesignInterface*, const LayoutSaveOptions&)
{
    return false;
}

LayoutFileAccess::~LayoutFileAccess() = default;

bool LayoutFileAccess::Load(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                            Quendle::DesignInterface* design)
{
    return LoadCanvasLayout(baseFolder, relativePath, frame, design);
}

bool LayoutFileAccess::Save(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                            Quendle::DesignInterface* design, const LayoutSaveOptions& options)
{
    return SaveCanvasLayout(baseFolder, relativePath, frame, design, options);
}

}  // namespace UI
