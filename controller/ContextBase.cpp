/*
 * Gives a bare context its neutral behaviour: the hooks do nothing and the state getters return a
 * new empty dictionary.
 */
#include "controller/ContextBase.h"

#include <utility>

namespace Context {

ContextBase::ContextBase(std::shared_ptr<UI::CanvasUICodeToken> token) : token_(std::move(token))
{
}

ContextBase::~ContextBase()
{
    // The owned object may still use what the token stands for.
    owned_.reset();
    // Gives up this context's share only; the token lives on while others hold it.
    token_.reset();
}

void ContextBase::Initialize(Controller::KeyValueCoding*, Util::ConfigFile*)
{
}

void ContextBase::SetCanvas(UI::Canvas*)
{
}

void ContextBase::SetHistoryDelegate(Util::HistoryDelegate*)
{
}

Util::Dictionary ContextBase::GetState()
{
    return Util::Dictionary();
}

Util::Dictionary ContextBase::GetDefaultState()
{
    return Util::Dictionary();
}

void ContextBase::SetState(Util::Dictionary)
{
}

void ContextBase::SetDefaultState(Util::Dictionary state)
{
    // The dictionary is moved on, and the base SetState simply drops it.
    SetState(std::move(state));
}

void ContextBase::OnTimer()
{
}

void ContextBase::ResetControllers()
{
}

void ContextBase::Refresh()
{
}

void ContextBase::RegisterKeyValueRoots()
{
}

void ContextBase::UnregisterKeyValueRoots()
{
}

}  // namespace Context
