#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"

namespace {

// The archive the plug-in opens when it loads: the shell's images and the handle's come from it.
class ArchiveEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

[[maybe_unused]] const ::testing::Environment* const kArchive =
    ::testing::AddGlobalTestEnvironment(new ArchiveEnvironment);

}  // namespace
