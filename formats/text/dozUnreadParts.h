#pragma once
// TsUnreadParts lives with the model, where every reader reaches it.
#include "model/dozUnreadParts.h"
