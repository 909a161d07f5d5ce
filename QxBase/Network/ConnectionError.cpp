#include "QxBase/Network/ConnectionError.h"

namespace Network::Exception {

ConnectionError::ConnectionError(const String& message) : ::Exception::Base(message)
{
}

String ConnectionError::Description() const
{
    return ::Exception::Base::Description() + "\nConnectionError\n";
}

}  // namespace Network::Exception
