#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QxBase/Util/FilePath.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

namespace TestSupport {

// A fixture whose home folder is a scratch folder of the test's own, with no XDG folder settings
// unless a case gives them: the folders the conventions name are then the home's. Header-only.
class ScratchHomeTest : public ::testing::Test {
protected:
    // The folder of that name inside the home, in directory form.
    FilePath Folder(const std::string& name) const
    {
        return FilePath::FromDirectoryText(scratch_.File(name).string().c_str());
    }

    ScratchFolder scratch_;
    ScopedEnvironment home_{"HOME", scratch_.Path().string()};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment dataHome_{"XDG_DATA_HOME", std::nullopt};
    ScopedEnvironment dataDirs_{"XDG_DATA_DIRS", std::nullopt};
};

}  // namespace TestSupport
