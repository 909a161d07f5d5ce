#pragma once

#include "top/inner/Inner.h"
