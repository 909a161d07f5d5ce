#include "top/Top.h"

#include "base/Base.h"
