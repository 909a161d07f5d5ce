#include "QxBase/Util/LaunchProcess.h"

#include <string>

#include "platform/system/Process.h"

namespace Util {

bool LaunchProcess(const String& program, const std::vector<String>& arguments)
{
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const String& argument : arguments)
        texts.emplace_back(argument.CString(), argument.Length());
    return Win::StartProcess(std::string(program.CString(), program.Length()), texts);
}

}  // namespace Util
