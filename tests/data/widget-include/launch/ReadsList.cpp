// The list box instead of its entries.
#include "platform/controls/ListBox.h"
#include "workspace/Models.h"
