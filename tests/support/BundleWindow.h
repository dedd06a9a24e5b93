// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FormFixture.h"

#include <QPushButton>

namespace quellmark::testing {

// The bundle list and the open and save buttons of one workspace.
struct BundleControls {
    ListBox* list;
    QPushButton* open;
    QPushButton* save;
};

inline BundleControls bundleControls(Form1& form, WorkspaceId workspace) {
    if (workspace == WorkspaceId::Exchange)
        return {form.List2, form.Command4, form.Command5};
    return {form.List4, form.Command16, form.Command17};
}

} // namespace quellmark::testing
