#pragma once

#include "QxBase/Util/Exception.h"

namespace Network::Exception {

// Thrown by the HTTP client when a request cannot be started.
class ConnectionError : public ::Exception::Base {
public:
    explicit ConnectionError(const String& message);

    // The base description followed by "\nConnectionError\n".
    String Description() const override;
};

}  // namespace Network::Exception
