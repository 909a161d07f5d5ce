#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/vmath/RealFFTSetup.h"

namespace VMath {

// A set-up that the test expects to be made (its status checked as it is made).
template <class Setup>
std::unique_ptr<Setup> MakeSetup(int order, int flag = kFFTDivInverseByN)
{
    Status status = Status::kSizeError;
    auto setup = Setup::Create(order, flag, kAlgHintFast, &status);
    EXPECT_EQ(status, Status::kNoError);
    return setup;
}

}  // namespace VMath
