/*
 * Passes the arguments after the program name to HostTool::Run and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/host/HostCommands.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return HostTool::Run(arguments, QX_DEFAULT_PLUGIN_LIBRARY, std::cout, std::cerr);
}
