#pragma once

#include "platform/vmath/VMath.h"

namespace VMath {

// The argument check every vector routine starts with: kNullPointerError when any pointer is
// null, else kSizeError for a length of 0 or less, else kNoError. A routine writes nothing
// unless this answers kNoError.
template <typename... Pointers>
Status CheckArguments(int length, const Pointers*... pointers)
{
    if (((pointers == nullptr) || ...))
        return Status::kNullPointerError;
    if (length <= 0)
        return Status::kSizeError;
    return Status::kNoError;
}

}  // namespace VMath
