#include "options/CommonOptionsController.h"

namespace Controller {

void CommonOptionsController::OnUpdateCheckReply(std::optional<bool> updateAvailable)
{
    updateAvailable_ = updateAvailable;
    updateStateChanged.Emit();
}

}  // namespace Controller
