#include "top/Top.h"

#include "tests/support/Helper.h"
