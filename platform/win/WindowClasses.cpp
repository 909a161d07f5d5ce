// Window classes: registering, looking up and replacing a class, and the module handle that
// names the program's classes.

#include "platform/win/Window.h"

#include "platform/system/LastError.h"
#include "platform/win/WindowSystem.h"

namespace Win {

HINSTANCE GetModuleHandleA(const char* name)
{
    if (name != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &ProcessWindows();
}

uint16_t RegisterClassExA(const WNDCLASSEXA& windowClass)
{
    if (windowClass.cbSize != sizeof(WNDCLASSEXA) || windowClass.lpfnWndProc == nullptr ||
        windowClass.lpszClassName == nullptr || *windowClass.lpszClassName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const std::string key = ClassKey(windowClass.hInstance, windowClass.lpszClassName);
    if (system.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowSystem::Class entry{windowClass, windowClass.lpszClassName};
    entry.info.lpszClassName = nullptr;
    system.classes.emplace(key, std::move(entry));
    // Atoms of the platform's local classes lie in 0xC000..0xFFFF.
    return static_cast<uint16_t>(0xC000 + system.classes.size() % 0x4000);
}

bool UnregisterClassA(const char* name, HINSTANCE instance)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const std::string key = ClassKey(instance, name);
    const auto found = system.classes.find(key);
    if (found == system.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    for (const auto& [handle, window] : system.windows) {
        if (window->classKey == key) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
    }
    system.classes.erase(found);
    return true;
}

bool GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* out)
{
    if (name == nullptr || out == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    const auto found = system.classes.find(ClassKey(instance, name));
    if (found == system.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    *out = found->second.info;
    out->lpszClassName = name;
    return true;
}

bool EnsureWindowClass(const char* name, WNDPROC proc)
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA info;
    if (!GetClassInfoExA(module, name, &info)) {
        WNDCLASSEXA fresh;
        fresh.cbSize = sizeof fresh;
        fresh.lpfnWndProc = proc;
        fresh.hInstance = module;
        fresh.lpszClassName = name;
        return RegisterClassExA(fresh) != 0;
    }
    if (info.lpfnWndProc == proc)
        return true;
    if (!UnregisterClassA(name, module))
        return false;
    info.cbSize = sizeof info;
    info.lpfnWndProc = proc;
    info.lpszClassName = name;
    return RegisterClassExA(info) != 0;
}

}  // namespace Win
