#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "QxBase/Util/Exception.h"
#include "tests/support/ScratchFolder.h"

namespace StreamTest {

using Bytes = std::vector<uint8_t>;

// The message of the E that f throws; nothing when f returns. Any other exception escapes and
// fails the test.
template <typename E, typename F>
std::optional<std::string> MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& exception) {
        return exception.Message().Bytes();
    }
    return std::nullopt;
}

inline Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

using TempFolder = TestSupport::ScratchFolder;

}  // namespace StreamTest
