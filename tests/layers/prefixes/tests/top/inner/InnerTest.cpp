#include "top/inner/deep/Deeper.h"
#include "top/Top.h"
