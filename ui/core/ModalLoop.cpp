#include "ui/core/ModalLoop.h"

#include <atomic>

namespace UI {

namespace {

std::atomic<ModalLoopLeave> installedLeave{nullptr};

}  // namespace

ModalLoopLeave SetModalLoopLeave(ModalLoopLeave leave)
{
    return installedLeave.exchange(leave);
}

ModalLoopScope::ModalLoopScope()
{
    if (const ModalLoopLeave leave = installedLeave.load())
        takeBack_ = leave();
}

ModalLoopScope::~ModalLoopScope()
{
    if (takeBack_)
        takeBack_();
}

}  // namespace UI
