#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/Error.h"
#include "QxBase/Util/FilePath.h"

namespace Util {

class File {
public:
    // The error of every file and directory result (domain "File"). The path is the text that
    // was handed to the operating system; the errno is there when the C runtime gave one.
    class Error : public BasicError<Error> {
    public:
        Error(int32_t code, const char* message, FilePath path,
              std::optional<int32_t> errnoValue = std::nullopt);

        const FilePath& Path() const { return path_; }
        std::optional<int32_t> Errno() const { return errno_; }

    private:
        FilePath path_;
        std::optional<int32_t> errno_;
    };
};

}  // namespace Util
