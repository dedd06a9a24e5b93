// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WorkspaceControls.h"

#include "support/FormControls.h"
#include "support/Input.h"

#include <QGroupBox>

namespace quellmark::testing {

// Maps the form's numbered controls onto the named parts that tests work with, and opens the cash
// panel when a test asks for it. Both results are filled by position, so their values must stay in
// the field order of WorkspaceControls.
WorkspaceControls controlsOf(Form1& form, WorkspaceId workspace) {
    const FormControls all = controlsOf(form);
    if (workspace == WorkspaceId::Exchange)
        return {all.List1,    all.List2,    all.List3,    all.Text1,    all.Text2,
                all.Command1, all.Command2, all.Command3, all.Command9, all.Command6,
                all.Command4, all.Command5, all.Command7, all.Command8};
    return {all.List4,     all.List4,     all.List5,     all.Text4,     all.Text5,
            nullptr,       nullptr,       all.Command12, all.Command15, all.Command18,
            all.Command16, all.Command17, all.Command13, all.Command14};
}

WorkspaceControls showWorkspace(Form1& form, WorkspaceId workspace) {
    // The click happens just while the frame is hidden, so a repeated call does not press the
    // button again.
    if (workspace == WorkspaceId::Cash && !controlsOf(form).Frame1->isVisible())
        click(controlsOf(form).Command10);
    return controlsOf(form, workspace);
}

} // namespace quellmark::testing
