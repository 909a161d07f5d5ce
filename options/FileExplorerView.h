#pragma once

#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// A view of a folder's files; the accessibility tree reads its selected item and follows its
// changes. The program shows none yet.
class FileExplorerView : public Window {
public:
    // [ui-thread]
    FileExplorerView(Frame* frame, Window* parent, const String& name);

    // The last component of the selected path; none without a selection.
    std::optional<String> GetSelectedItemName() const;
    // [ui-thread] Emits the change signal when the selection differs.
    void SetSelectedPath(const std::optional<String>& path);
    Signal<>& GetChangeSignal() { return changed_; }

    String GetTypeName() const override { return "FileExplorerView"; }
    // A control: the accessibility tree mirrors it but not its children.
    bool ReservedQuery17() const override { return false; }

private:
    Signal<> changed_;
    std::optional<String> selectedPath_;
};

}  // namespace UI
