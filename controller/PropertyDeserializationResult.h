#pragma once

#include <boost/any.hpp>

namespace Util {

// A value read from text: what is kept with it (empty for a plain value, the binding record for a
// key-path binding) and the value itself, holding exactly the type's value type.
struct PropertyDeserializationResult {
    boost::any connection;
    boost::any value;
};

}  // namespace Util
