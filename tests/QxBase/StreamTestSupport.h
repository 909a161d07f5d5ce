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

namespace StreamTest {

using Bytes = std::vector<uint8_t>;

// The message of the E that f throws; nothing when f returns. Any other exception escapes and
// fails the test.
template <typename E, typename F>
std::optional<std::string> MessageOf(F&& f) {
    try {
        f();
    } catch (const E& exception) {
        return exception.Message().Bytes();
    }
    return std::nullopt;
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qx-stream-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace StreamTest
