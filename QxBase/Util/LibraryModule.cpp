#include "QxBase/Util/LibraryModule.h"

#include <cstdint>

// Both ends of the packed archive, placed by the assembler object that the build generates.
extern "C" const unsigned char qx_resource_archive_begin[];
extern "C" const unsigned char qx_resource_archive_end[];

namespace Util {

namespace {
// Its address is the handle: unique to this library and stable while it is loaded.
const char moduleAnchor = 0;
}  // namespace

Win::ModuleHandle LibraryModule()
{
    static const Win::ModuleHandle module = [] {
        const auto size = reinterpret_cast<uintptr_t>(qx_resource_archive_end) -
                          reinterpret_cast<uintptr_t>(qx_resource_archive_begin);
        Win::RegisterResource(&moduleAnchor, u"QXRESEMBED", u"QxResEmbed", qx_resource_archive_begin,
                              static_cast<uint32_t>(size));
        return static_cast<Win::ModuleHandle>(&moduleAnchor);
    }();
    return module;
}

}  // namespace Util
