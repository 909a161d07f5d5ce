#pragma once

#include "pack/low/Low.h"
