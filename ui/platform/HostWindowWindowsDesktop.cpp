// What the host window exchanges with the desktop: drops onto it, drags out of it and the
// commands of its menu bar.
#include "platform/win/Menu.h"
#include "platform/win/Ole.h"
#include "ui/platform/DragDrop.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/Menu.h"

namespace UI::Native {

void HostWindowWindows::InitialiseOle()
{
    if (!oleInitialised_) {
        Win::OleInitialize(nullptr);
        oleInitialised_ = true;
    }
}

HostWindowDropTarget* HostWindowWindows::EnsureDropTarget()
{
    InitialiseOle();
    if (dropTarget_ == nullptr) {
        dropTarget_ = new HostWindowDropTarget(this);
        // Without a registration the window works on, without drops.
        if (nativeHandle_ != nullptr)
            Win::RegisterDragDrop(nativeHandle_, dropTarget_);
    }
    return dropTarget_;
}

void HostWindowWindows::EnableFileDrop()
{
    acceptsFileDrop_ = true;
    EnsureDropTarget()->AddFormat(true, "FilePaths");
}

void HostWindowWindows::SetDropFormats(const std::set<std::pair<bool, String>>& formats)
{
    dropFormats_ = formats;
    HostWindowDropTarget* const target = EnsureDropTarget();
    target->ClearFormats();
    for (const auto& [file, name] : formats)
        target->AddFormat(file, name);
    if (acceptsFileDrop_ && formats.count({true, String("FilePaths")}) == 0)
        target->AddFormat(true, "FilePaths");
}

void HostWindowWindows::RevokeDropTarget()
{
    if (dropTarget_ != nullptr && nativeHandle_ != nullptr)
        Win::RevokeDragDrop(nativeHandle_);
}

void HostWindowWindows::RegisterDropTarget()
{
    if (dropTarget_ != nullptr && nativeHandle_ != nullptr)
        Win::RegisterDragDrop(nativeHandle_, dropTarget_);
}

void HostWindowWindows::ReleaseDropTarget()
{
    if (dropTarget_ == nullptr)
        return;
    RevokeDropTarget();
    dropTarget_->Detach();
    dropTarget_->Release();
    dropTarget_ = nullptr;
}

void HostWindowWindows::DoDragDrop(const DragSourceData& description)
{
    InitialiseOle();
    auto* const source = new HostWindowDropSource(this);
    HostWindowDropSource::DoDragDrop(source, description);
    source->Release();
}

void HostWindowWindows::DragFile(const String& path)
{
    InitialiseOle();
    auto* const source = new HostWindowDropSource(this);
    HostWindowDropSource::DragFile(source, path);
    source->Release();
}

std::optional<Win::LRESULT> HostWindowWindows::HandleMenuCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    // Controls send their commands with their own window in lParam; only a menu's come here.
    if (lParam != 0 || menuBar_ == nullptr)
        return std::nullopt;
    menuBar_->HandleCommand(static_cast<int32_t>(wParam & 0xFFFFu));
    return 0;
}

}  // namespace UI::Native
