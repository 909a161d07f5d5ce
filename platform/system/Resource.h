#pragma once

#include <cstdint>

// Custom resources of a module: named blocks of read-only bytes that are part of a loaded library.
// On the target platform they are compiled into the library file; here the build links each block
// into the library and registers it under the module's handle, type and name before the first
// look-up. Types and names are compared without regard to ASCII case, as resource names are.
namespace Win {

// Identifies a loaded module: an address of our own choosing inside it.
using ModuleHandle = const void*;

// The found resource; stays valid for the life of the process.
struct ResourceEntry;
using ResourceHandle = const ResourceEntry*;
// The loaded resource, to be locked for its bytes.
using ResourceDataHandle = const ResourceEntry*;

// [any-thread] Makes the bytes a resource of the module; a second registration of the same type and
// name replaces the first one for later look-ups. The bytes must outlive every look-up.
void RegisterResource(ModuleHandle module, const char16_t* type, const char16_t* name, const void* data, uint32_t size);

// [any-thread] Null when the module has no resource of that type and name.
ResourceHandle FindResourceW(ModuleHandle module, const char16_t* name, const char16_t* type);

// [any-thread] Null for a null resource.
ResourceDataHandle LoadResource(ModuleHandle module, ResourceHandle resource);

// [any-thread] The first byte of the resource; null for a null handle.
const void* LockResource(ResourceDataHandle data);

// [any-thread] The length in bytes; 0 for a null resource.
uint32_t SizeofResource(ModuleHandle module, ResourceHandle resource);

}  // namespace Win
