#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/ScratchFolder.h"

// A fresh folder under the system's temporary directory for one test, removed with everything in
// it afterwards. Its path ends with '/'.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.emplace("qx-path");
        root_ = scratch_->Path().string() + "/";
    }

    void TearDown() override { scratch_.reset(); }

    const std::string& Root() const { return root_; }
    std::string At(const std::string& name) const { return root_ + name; }

    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(At(name), std::ios::binary) << bytes;
    }

    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(At(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::optional<TestSupport::ScratchFolder> scratch_;
    std::string root_;
};
