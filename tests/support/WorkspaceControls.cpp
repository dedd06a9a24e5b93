// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WorkspaceControls.h"

#include "app/Form1.h"
#include "support/Input.h"

#include <QGroupBox>

namespace quellmark::testing {

WorkspaceControls controlsOf(Form1& form, WorkspaceId workspace) {
    if (workspace == WorkspaceId::Exchange)
        return {form.List1,    form.List2,    form.List3,    form.Text1,    form.Text2,
                form.Command1, form.Command2, form.Command3, form.Command9, form.Command6,
                form.Command4, form.Command5, form.Command7, form.Command8};
    return {form.List4,     form.List4,     form.List5,     form.Text4,     form.Text5,
            nullptr,        nullptr,        form.Command12, form.Command15, form.Command18,
            form.Command16, form.Command17, form.Command13, form.Command14};
}

WorkspaceControls showWorkspace(Form1& form, WorkspaceId workspace) {
    if (workspace == WorkspaceId::Cash && !form.Frame1->isVisible())
        click(form.Command10);
    return controlsOf(form, workspace);
}

} // namespace quellmark::testing
