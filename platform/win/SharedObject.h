#pragma once

#include <cstddef>
#include <cstdint>

// How a program lends a process-wide object of this platform (the window system, the timers) to the
// libraries it loads. The program exports a function that answers an offer: the object with the
// layout version and the size its type had when the program was built. A library takes the object
// only when both agree with its own type's; a library built from another revision keeps its own
// object instead of reading a foreign layout as its own.
namespace Win {

// The offer's layout is fixed for good: both sides read it whatever revision built them. A field
// added later would need an export of another name.
struct SharedObjectOffer {
    uint32_t version;
    uint32_t size;
    void* object;
};
static_assert(offsetof(SharedObjectOffer, size) == 4 && offsetof(SharedObjectOffer, object) == 8);

// The exported function's type.
using SharedObjectExport = const SharedObjectOffer* (*)();

// [any-thread] The offer's object when it was built with `version` and `size`; null for a null offer
// or a null object.
void* AcceptOffer(const SharedObjectOffer* offer, uint32_t version, size_t size);

// [any-thread] The object the program's export `symbol` offers, when it has the export and the offer
// agrees with `version` and `size`; null otherwise. A library loaded with its symbols kept local
// never finds its own export here.
void* FindSharedObject(const char* symbol, uint32_t version, size_t size);

}  // namespace Win
