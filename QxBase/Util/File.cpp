#include "QxBase/Util/File.h"

#include <utility>

namespace Util {

File::Error::Error(int32_t code, const char* message, FilePath path,
                   std::optional<int32_t> errnoValue)
    : BasicError<Error>("File", code, message), path_(std::move(path)), errno_(errnoValue) {}

}  // namespace Util
