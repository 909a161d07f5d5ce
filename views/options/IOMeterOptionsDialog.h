#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/Box.h"

namespace UI {

// The I/O meters' small options panel inside the I/O area: the meter type and source of the input
// meter and, for a product that can meter a reference signal, the referencing switches in its
// "Referencing Container". It loads nothing itself: its layout, and the container's, are loaded
// by the layout reader when the I/O area's layout names them. UI thread only.
class IOMeterOptionsDialog : public Box {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMeterOptionsDialog";
    static constexpr const char* kContainerName = "Referencing Container";
    static constexpr const char* kContainerLayoutKey = "Layout_IOMeterOptionsDialog_ReferencingContainer";

    // [ui-thread] Without the referencing flag the container keeps no layout and stays empty. Its
    // owner shows and hides it.
    IOMeterOptionsDialog(Frame* frame, Window* parent, const String& name, bool referencingAvailable);
    ~IOMeterOptionsDialog() override;

    bool IsReferencingAvailable() const { return referencingAvailable_; }
    Window* GetReferencingContainer() const { return container_; }

private:
    Window* container_ = nullptr;
    bool referencingAvailable_;
};

}  // namespace UI
