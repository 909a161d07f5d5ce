// Gives this test program a folder of its own for the shared-data library's meeting place, before
// any test runs, so that it never meets the instances (or the other test programs) of the person
// running the tests. The folder goes when the program ends normally.

#include <stdlib.h>

#include <optional>

#include "platform/datamux/DataMux.h"
#include "tests/support/ScratchFolder.h"

namespace {

class DataMuxSandbox {
public:
    DataMuxSandbox()
    {
        try {
            folder_.emplace("qx-datamux");
            ::setenv(DataMux::kFolderVariable, folder_->Path().c_str(), 1);
        } catch (...) {
            // No folder: nothing reaches other processes, which the tests of that will show.
            ::setenv(DataMux::kFolderVariable, "/dev/null/qx-datamux", 1);
        }
    }

private:
    std::optional<TestSupport::ScratchFolder> folder_;
};

const DataMuxSandbox sandbox;

}  // namespace
