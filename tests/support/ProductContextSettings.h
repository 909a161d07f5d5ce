#pragma once

#include "QxBase/Util/String.h"
#include "context/PelluxContextBase.h"

namespace TestSupport {

// The instance context's settings as the product's factory passes them: an engaged, empty instance
// name (so the context publishes "Plugin Name") and the editor's size from 720 × 370 up to
// 1400 × 850. The rest is left at its defaults.
inline Context::PelluxContextBase::Settings ProductContextSettings()
{
    Context::PelluxContextBase::Settings settings;
    settings.instanceName = String("");
    settings.height = {370.0f, 370.0f, 850.0f};
    settings.width = {720.0f, 720.0f, 1400.0f};
    return settings;
}

}  // namespace TestSupport
