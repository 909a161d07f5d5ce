#include "mid/Mid.h"
#include "pack/high/High.h"
