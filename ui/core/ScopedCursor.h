#pragma once

#include "ui/core/Cursor.h"

namespace UI {

// [ui-thread] The wait cursor for as long as a long operation runs; the arrow again when the
// record goes, so that the user sees when the work is over.
class ScopedCursor {
public:
    ScopedCursor();
    ~ScopedCursor();
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;

private:
    bool active_ = false;
    Cursor restore_;
};

}  // namespace UI
