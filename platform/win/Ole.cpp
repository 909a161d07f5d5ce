#include "platform/win/Ole.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/win/X11Backend.h"

namespace Win {

struct GlobalBlock {
    std::vector<uint8_t> bytes;
    uint32_t locks = 0;
};

namespace {

std::atomic<size_t> liveBlocks{0};

std::mutex& RegistrationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Drop targets by window. The map is this module's: a drag reaches the targets registered by the
// module that runs the loop, which in this program is the editor's own.
std::map<HWND, IDropTarget*>& Registrations()
{
    static std::map<HWND, IDropTarget*> targets;
    return targets;
}

thread_local uint32_t oleInitialisations = 0;

// The paths of a CF_HDROP block, each as its characters; false for a block that is malformed
// (an offset outside it, a path or the list without its terminator).
template <class Char>
bool ReadPaths(const uint8_t* bytes, size_t size, size_t offset, std::vector<std::u16string>& paths)
{
    size_t position = offset;
    for (;;) {
        if (position + sizeof(Char) > size)
            return false;
        std::u16string path;
        for (;;) {
            if (position + sizeof(Char) > size)
                return false;
            Char character;
            std::memcpy(&character, bytes + position, sizeof(Char));
            position += sizeof(Char);
            if (character == 0)
                break;
            path.push_back(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(character)));
        }
        if (path.empty())
            return true;
        paths.push_back(std::move(path));
    }
}

std::vector<std::u16string> PathsOf(HDROP drop)
{
    std::vector<std::u16string> paths;
    if (drop == nullptr || drop->bytes.size() < sizeof(DROPFILES))
        return paths;
    DROPFILES header;
    std::memcpy(&header, drop->bytes.data(), sizeof(header));
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= drop->bytes.size())
        return paths;
    const bool whole = header.fWide != 0
                           ? ReadPaths<char16_t>(drop->bytes.data(), drop->bytes.size(), header.pFiles, paths)
                           : ReadPaths<char>(drop->bytes.data(), drop->bytes.size(), header.pFiles, paths);
    if (!whole)
        paths.clear();
    return paths;
}

template <class Char>
uint32_t QueryFile(HDROP drop, uint32_t index, Char* buffer, uint32_t size)
{
    const std::vector<std::u16string> paths = PathsOf(drop);
    if (index == 0xFFFFFFFFu)
        return static_cast<uint32_t>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::u16string& path = paths[index];
    if (buffer == nullptr)
        return static_cast<uint32_t>(path.size());
    if (size == 0)
        return 0;
    const uint32_t copied = std::min<uint32_t>(static_cast<uint32_t>(path.size()), size - 1);
    for (uint32_t i = 0; i < copied; ++i)
        buffer[i] = static_cast<Char>(path[i]);
    buffer[copied] = 0;
    return copied;
}

IDropTarget* TargetAt(POINT screen)
{
    for (HWND window = WindowFromPoint(screen); window != nullptr; window = GetParent(window)) {
        const std::lock_guard<std::mutex> held(RegistrationMutex());
        const auto found = Registrations().find(window);
        if (found != Registrations().end())
            return found->second;
    }
    return nullptr;
}

bool IsMouseMessage(uint32_t message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL;
}

constexpr int kEscape = 0x1B;

}  // namespace

HGLOBAL GlobalAlloc(uint32_t, size_t size)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (block == nullptr)
        return nullptr;
    try {
        block->bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    ++liveBlocks;
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (block == nullptr)
        return nullptr;
    ++block->locks;
    // A block of 0 bytes still has an address to lock.
    return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

bool GlobalUnlock(HGLOBAL block)
{
    if (block == nullptr || block->locks == 0)
        return false;
    return --block->locks != 0;
}

size_t GlobalSize(HGLOBAL block)
{
    return block == nullptr ? 0 : block->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block != nullptr) {
        delete block;
        --liveBlocks;
    }
    return nullptr;
}

size_t CountGlobalBlocks()
{
    return liveBlocks.load();
}

void* CoTaskMemAlloc(size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (medium == nullptr)
        return;
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL) {
        GlobalFree(medium->hGlobal);
    } else if ((medium->tymed == TYMED_ISTREAM || medium->tymed == TYMED_ISTORAGE) && medium->pstm != nullptr) {
        medium->pstm->Release();
    }
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

uint32_t DragQueryFileW(HDROP drop, uint32_t index, char16_t* buffer, uint32_t size)
{
    return QueryFile(drop, index, buffer, size);
}

uint32_t DragQueryFileA(HDROP drop, uint32_t index, char* buffer, uint32_t size)
{
    return QueryFile(drop, index, buffer, size);
}

HRESULT OleInitialize(void*)
{
    return oleInitialisations++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    if (oleInitialisations > 0)
        --oleInitialisations;
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (!IsWindow(window))
        return DRAGDROP_E_INVALIDHWND;
    if (target == nullptr)
        return E_INVALIDARG;
    {
        const std::lock_guard<std::mutex> held(RegistrationMutex());
        if (!Registrations().emplace(window, target).second)
            return DRAGDROP_E_ALREADYREGISTERED;
    }
    target->AddRef();
    AdvertiseX11Drops(window, true);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    IDropTarget* target = nullptr;
    {
        const std::lock_guard<std::mutex> held(RegistrationMutex());
        const auto found = Registrations().find(window);
        if (found == Registrations().end())
            return DRAGDROP_E_NOTREGISTERED;
        target = found->second;
        Registrations().erase(found);
    }
    AdvertiseX11Drops(window, false);
    target->Release();
    return S_OK;
}

Util::COM_ptr<IDropTarget> RegisteredDropTarget(HWND window)
{
    const std::lock_guard<std::mutex> held(RegistrationMutex());
    const auto found = Registrations().find(window);
    return found != Registrations().end() ? Util::COM_ptr<IDropTarget>::AddingReference(found->second)
                                          : Util::COM_ptr<IDropTarget>();
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect)
{
    if (data == nullptr || source == nullptr)
        return E_INVALIDARG;
    DWORD result = DROPEFFECT_NONE;
    IDropTarget* current = nullptr;
    const auto leave = [&] {
        if (current != nullptr) {
            current->DragLeave();
            current->Release();
            current = nullptr;
        }
    };
    const auto finish = [&](HRESULT outcome) {
        if (effect != nullptr)
            *effect = result;
        return outcome;
    };
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        const bool escape = (message.message == WM_KEYDOWN && message.wParam == static_cast<WPARAM>(kEscape));
        if (!IsMouseMessage(message.message) && !escape && message.message != WM_KEYUP &&
            message.message != WM_KEYDOWN) {
            DispatchMessageW(message);
            continue;
        }
        DWORD keys = 0;
        if (IsMouseMessage(message.message)) {
            keys = static_cast<DWORD>(message.wParam) & 0xFFFFu;
        } else {
            keys |= (GetKeyState(VK_CONTROL) & 0x8000) != 0 ? static_cast<DWORD>(MK_CONTROL) : 0u;
            keys |= (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? static_cast<DWORD>(MK_SHIFT) : 0u;
            keys |= (GetKeyState(0x01) & 0x8000) != 0 ? static_cast<DWORD>(MK_LBUTTON) : 0u;
        }
        POINT screen;
        if (IsMouseMessage(message.message) && message.message != WM_MOUSEWHEEL && message.message != WM_MOUSEHWHEEL) {
            screen = POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            if (message.hwnd != nullptr)
                ClientToScreen(message.hwnd, &screen);
            SetCursorPos(screen.x, screen.y);
        } else {
            GetCursorPos(&screen);
        }
        const HRESULT go = source->QueryContinueDrag(escape, keys);
        if (go == DRAGDROP_S_CANCEL) {
            leave();
            result = DROPEFFECT_NONE;
            return finish(DRAGDROP_S_CANCEL);
        }
        if (go == DRAGDROP_S_DROP) {
            if (current == nullptr)
                return finish(DRAGDROP_S_DROP);
            result = allowedEffects;
            if (FAILED(current->Drop(data, keys, screen, &result)))
                result = DROPEFFECT_NONE;
            current->Release();
            return finish(DRAGDROP_S_DROP);
        }
        IDropTarget* const under = TargetAt(screen);
        result = allowedEffects;
        if (under != current) {
            leave();
            if (under != nullptr) {
                under->AddRef();
                current = under;
                current->DragEnter(data, keys, screen, &result);
            }
        } else if (current != nullptr) {
            current->DragOver(keys, screen, &result);
        }
        if (current == nullptr)
            result = DROPEFFECT_NONE;
        result &= allowedEffects;
        source->GiveFeedback(result);
    }
    // The queue quits: the drag ends as cancelled, and the loop that waits for the quit gets it.
    leave();
    PostQuitMessage(static_cast<int>(message.wParam));
    result = DROPEFFECT_NONE;
    return finish(DRAGDROP_S_CANCEL);
}

}  // namespace Win
