/*
 * Provides one shared controller set that answers null to every request.
 */
#include "controller/ControllerSet.h"

namespace Controller {

namespace {

class EmptyControllerSet final : public ControllerSet {
public:
    FloatParam* GetFloatController(const String&) override { return nullptr; }
    BoolParam* GetBoolController(const String&) override { return nullptr; }
    EnumParam* GetEnumController(const String&) override { return nullptr; }
};

}  // namespace

ControllerSet& GetEmptyControllerSet()
{
    // Made on the first call; the language makes this initialisation safe between threads.
    static EmptyControllerSet set;
    return set;
}

}  // namespace Controller
