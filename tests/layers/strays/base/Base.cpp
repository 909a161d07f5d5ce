#include "base/Base.h"

#include <third/party.h>

#include "elsewhere/Thing.h"
