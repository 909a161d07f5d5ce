#include "base/Base.h"

#include "topping/Thing.h"
#include "top/inner/deep/Deeper.h"
#include <top/Top.h>
