// Points the current user's registry of every test program at a scratch folder of its own before
// any test runs, so that no test of any subsystem reads or changes the settings of the person who
// runs the tests. The folder goes when the program ends normally.

#include <stdlib.h>

#include <optional>

#include "tests/support/ScratchFolder.h"

namespace {

class RegistrySandbox {
public:
    RegistrySandbox()
    {
        try {
            folder_.emplace("qx-registry");
            ::setenv("QX_REGISTRY_FOLDER", folder_->Path().c_str(), 1);
        } catch (...) {
            // Never fall back to the real settings: a folder that cannot be made refuses writes.
            ::setenv("QX_REGISTRY_FOLDER", "/dev/null/qx-registry", 1);
        }
    }

private:
    std::optional<TestSupport::ScratchFolder> folder_;
};

const RegistrySandbox sandbox;

}  // namespace
