#include "views/options/IOMeterOptionsDialog.h"

namespace UI {

IOMeterOptionsDialog::IOMeterOptionsDialog(Frame* frame, Window* parent, const String& name, bool referencingAvailable)
    : Box(frame, parent, name), referencingAvailable_(referencingAvailable)
{
    SetDesignerMode(0);
    container_ = new Window(frame, this, String(kContainerName));
    // Both keys are loaded by the layout reader when a parent layout names the window; a load of
    // our own as well would create every new child of the layout twice.
    container_->SetSaveFlag(false);
    if (referencingAvailable_)
        container_->SetLayoutKey(String(kContainerLayoutKey));
    SetLayoutKey(String(kLayoutKey));
    SetSaveFlag(false);
}

IOMeterOptionsDialog::~IOMeterOptionsDialog() = default;

}  // namespace UI
