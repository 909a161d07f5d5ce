#include "middle/Middle.h"
#include "tests/middle/MiddleData.h"
#include "tool/Tool.h"
