#include "flex/HasPropertiesBase.h"

namespace Brisvel {

namespace {

struct LivenessToken {};

}  // namespace

HasPropertiesBase::HasPropertiesBase()
    : ownedHolder_(std::make_unique<Util::PropertyHolder>()), holder_(ownedHolder_.get()),
      liveness_(std::make_shared<LivenessToken>())
{
}

HasPropertiesBase::HasPropertiesBase(Util::PropertyHolder* holder)
    : holder_(holder), liveness_(std::make_shared<LivenessToken>())
{
}

HasPropertiesBase::~HasPropertiesBase()
{
    liveness_.reset();
    ownedHolder_.reset();
}

}  // namespace Brisvel
