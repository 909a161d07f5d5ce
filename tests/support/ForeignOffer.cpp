// A stand-in for a program that lends its window system and timers to the libraries it loads, for
// the tests of the handshake: loaded with its symbols global, it answers the exports a program
// makes, with whatever layout version, size and object the test sets.
#include <cstdint>

#include "platform/win/SharedObject.h"

namespace {

Win::SharedObjectOffer offer{};

}  // namespace

// The offer of both exports from now on; a null object offers nothing.
extern "C" __attribute__((visibility("default"))) void QxSetForeignOffer(uint32_t version, uint32_t size, void* object)
{
    offer = Win::SharedObjectOffer{version, size, object};
}

extern "C" __attribute__((visibility("default"))) const Win::SharedObjectOffer* QxWinShareWindows()
{
    return &offer;
}

extern "C" __attribute__((visibility("default"))) const Win::SharedObjectOffer* QxWinShareTimers()
{
    return &offer;
}
