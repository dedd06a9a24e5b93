// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology does to a window, over the real accessibility bus (AT-SPI): a screen
// reader, voice control or an automation tool pressing its buttons and menu entries, setting the
// text of its boxes and selecting rows of its lists. Run by keyring_probe while the window waits,
// as a process of its own, since the window must answer the bus while it is being worked.
//
//   accessible_actions <application name> <name to spare>
//
// Does every press, click, activation and toggle of every object of the application, sets the text
// of every editable text to "changed by assistive technology", and selects the first child of
// everything that offers selection; spares the objects named <name to spare> (the window's own
// Cancel). Prints one line for each: "<role> '<name>' <what>". Exits 1 when the application is not
// on the bus within ten seconds, 0 otherwise; what the window made of it is for the caller to see.
#include <atspi/atspi.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string text(gchar* owned) {
    std::string copy = owned ? owned : "";
    g_free(owned);
    return copy;
}

bool isPressLike(const std::string& name) {
    for (const char* press : {"press", "click", "activate", "toggle"}) {
        if (g_ascii_strcasecmp(name.c_str(), press) == 0)
            return true;
    }
    return false;
}

void work(AtspiAccessible* object, const char* spare, int depth) {
    if (depth > 32)
        return;
    const std::string name = text(atspi_accessible_get_name(object, nullptr));
    const std::string role = text(atspi_accessible_get_role_name(object, nullptr));
    if (name != spare) {
        if (AtspiAction* action = atspi_accessible_get_action_iface(object)) {
            const gint count = atspi_action_get_n_actions(action, nullptr);
            for (gint i = 0; i < count; ++i) {
                const std::string actionName =
                    text(atspi_action_get_action_name(action, i, nullptr));
                if (!isPressLike(actionName))
                    continue;
                atspi_action_do_action(action, i, nullptr);
                std::printf("%s '%s' %s\n", role.c_str(), name.c_str(), actionName.c_str());
            }
            g_object_unref(action);
        }
        if (AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object)) {
            atspi_editable_text_set_text_contents(editable, "changed by assistive technology",
                                                  nullptr);
            std::printf("%s '%s' set-text\n", role.c_str(), name.c_str());
            g_object_unref(editable);
        }
        if (AtspiSelection* selection = atspi_accessible_get_selection_iface(object)) {
            atspi_selection_select_child(selection, 0, nullptr);
            std::printf("%s '%s' select\n", role.c_str(), name.c_str());
            g_object_unref(selection);
        }
    }
    const gint children = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < children; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
            work(child, spare, depth + 1);
            g_object_unref(child);
        }
    }
}

AtspiAccessible* findApplication(const char* name) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (text(atspi_accessible_get_name(app, nullptr)) == name)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <application name> <name to spare>\n", argv[0]);
        return 2;
    }
    if (atspi_init() > 1) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    AtspiAccessible* app = nullptr;
    // The application registers a moment after it starts; a bounded wait for it.
    for (int tries = 0; tries < 100 && !app; ++tries) {
        app = findApplication(argv[1]);
        if (!app)
            g_usleep(100000);
    }
    if (!app) {
        std::fprintf(stderr, "%s is not on the accessibility bus\n", argv[1]);
        return 1;
    }
    work(app, argv[2], 0);
    g_object_unref(app);
    std::fflush(stdout);
    return 0;
}
