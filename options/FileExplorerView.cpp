#include "options/FileExplorerView.h"

#include "QxBase/Util/FilePath.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

FileExplorerView::FileExplorerView(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    Native::AnnounceControl(this);
}

std::optional<String> FileExplorerView::GetSelectedItemName() const
{
    if (!selectedPath_)
        return std::nullopt;
    return FilePath(*selectedPath_).FileName();
}

void FileExplorerView::SetSelectedPath(const std::optional<String>& path)
{
    if (path == selectedPath_)
        return;
    selectedPath_ = path;
    Invalidate();
    changed_.Emit();
}

}  // namespace UI
