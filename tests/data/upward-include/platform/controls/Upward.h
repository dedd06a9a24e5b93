// A ground-layer header that reaches up to the window: the layers check must refuse it.
#pragma once

#include "app/Form1.h"
#include "platform/controls/ListBox.h"
