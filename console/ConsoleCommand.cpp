#include "console/ConsoleCommand.h"

namespace ConsoleCommand {

Delegate::~Delegate() = default;

}  // namespace ConsoleCommand
