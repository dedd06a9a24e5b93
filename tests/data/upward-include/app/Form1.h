// The top layer may include anything.
#pragma once

#include "platform/controls/ListBox.h"
