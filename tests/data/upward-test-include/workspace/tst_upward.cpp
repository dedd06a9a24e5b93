// SPDX-License-Identifier: GPL-3.0-or-later
// A workspace test that drives the window: the layer check refuses it here, in tests/workspace.
#include "support/FormFixture.h"
#include "workspace/Workspace.h"
