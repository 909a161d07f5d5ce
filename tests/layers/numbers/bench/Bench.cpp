#include "base/Base.h"

void Run()
{
    instance.Call(23, kProcessing, &args);
    info.formatKind = 11;
}
