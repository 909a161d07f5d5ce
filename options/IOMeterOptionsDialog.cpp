#include "options/IOMeterOptionsDialog.h"

namespace UI {

IOMeterOptionsDialog::IOMeterOptionsDialog(Frame* frame, Window* parent, const String& name, bool referencingAvailable)
    : Window(frame, parent, name), referencingAvailable_(referencingAvailable)
{
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

IOMeterOptionsDialog::~IOMeterOptionsDialog() = default;

}  // namespace UI
