#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// The I/O meters' options dialog in its least form: the window the I/O area's options button shows
// and hides, laid out from its own layout file. Whether a reference signal can be metered decides
// which of its pages the full dialog offers; this form only keeps the flag. [ui-thread]
class IOMeterOptionsDialog : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMeterOptionsDialog";

    // [ui-thread] Builds and lays itself out; its owner shows and hides it.
    IOMeterOptionsDialog(Frame* frame, Window* parent, const String& name, bool referencingAvailable);
    ~IOMeterOptionsDialog() override;

    bool IsReferencingAvailable() const { return referencingAvailable_; }
    String GetTypeName() const override { return "IOMeterOptionsDialog"; }

private:
    bool referencingAvailable_;
};

}  // namespace UI
