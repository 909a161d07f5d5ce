#include "QxBase/Util/Error.h"

namespace Util {

BasicErrorBase::BasicErrorBase(String domain, int32_t code, String message)
    : domain_(std::move(domain)), code_(code), message_(std::move(message))
{
}

Error::ArgumentList BasicErrorBase::Arguments() const
{
    // An empty vector may still own storage; callers are promised no pointer for no arguments.
    if (arguments_.empty()) {
        return {};
    }
    return ArgumentList(arguments_.data(), arguments_.size());
}

String BasicErrorBase::Description() const
{
    String text = message_;
    for (const String& argument : arguments_) {
        text = text.Arg(argument);
    }
    return text;
}

BasicErrorBase& BasicErrorBase::AddArgument(uint32_t value)
{
    arguments_.push_back(String::Number(value));
    return *this;
}

BasicErrorBase& BasicErrorBase::AddArgument(uint64_t value)
{
    arguments_.push_back(String::Number(value));
    return *this;
}

}  // namespace Util
