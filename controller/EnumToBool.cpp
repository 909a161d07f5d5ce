#include "controller/EnumToBool.h"

namespace Controller {

EnumToBool::EnumToBool(EnumParam* source, unsigned int onValue, std::optional<unsigned int> offValue)
    : BoolParam(nullptr), source_(source), onValue_(onValue), offValue_(offValue)
{
    SetDefault(source_->GetDefault() == onValue_);
    // Every change of the source is re-announced, also when this view's answer stays the same.
    source_->GetSignal().Connect(*this, [this](unsigned int&) {
        bool value = ReadValue();
        GetSignal().Emit(value);
    });
}

EnumToBool::~EnumToBool()
{
    gesture_.reset();
}

boost::any EnumToBool::GetElementBinding() const
{
    return source_->GetElementBinding();
}

void EnumToBool::StoreValue(bool value)
{
    if (value)
        source_->SetValue(onValue_);
    else if (offValue_)
        source_->SetValue(*offValue_);
}

bool EnumToBool::ReadValue() const
{
    return source_->GetValue() == onValue_;
}

void EnumToBool::OnBeginChange()
{
    // The held gesture ends before the new one begins: releasing it after the new token exists
    // would clear the source's changing flag under the new gesture.
    gesture_.reset();
    gesture_ = source_->BeginChange();
}

void EnumToBool::OnEndChange()
{
    gesture_.reset();
}

}  // namespace Controller
