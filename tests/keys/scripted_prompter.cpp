// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's keyring prompter on a private session bus, answered by a test instead of a user.
// It takes the name that GNOME Shell and gcr-prompter take, org.gnome.keyring.SystemPrompter, and
// serves gcr's prompter protocol (with its secret exchange) through gcr's own GcrSystemPrompter, so
// gnome-keyring-daemon shows it its unlock prompts as it would to a desktop's. A prompt stays open
// until someone calls, on io.github.quellmark.TestPrompter at /io/github/quellmark/TestPrompter:
//
//   Enter(s password) -> (b)   types the password and presses Unlock
//   Cancel() -> (b)            presses Cancel
//   IsOpen() -> (b)            whether a prompt waits for an answer now
//
// each true when a prompt was open and has been answered, false when none was. Runs until killed.

#define GCR_API_SUBJECT_TO_CHANGE
#include <cstdio>
#include <gcr/gcr-base.h>
#include <string>

namespace {

// The properties of GcrPrompt, in the order of their ids (from 1).
constexpr const char* kPromptProperties[] = {
    "title",         "message",        "description",  "warning",
    "choice-label",  "choice-chosen",  "password-new", "password-strength",
    "caller-window", "continue-label", "cancel-label",
};
// Eleven names give ids 1 to 11. This count sizes the value array and bounds the id checks, so a
// new name in the list extends both.
constexpr guint kPropertyCount = G_N_ELEMENTS(kPromptProperties);

// GObject allocates this as raw memory and runs no C++ constructors, so scripted_prompt_init
// builds the string in place and finalize destroys it. The GObject must stay the first member, or
// the casts between the two pointer types break.
struct ScriptedPrompt {
    GObject parent;
    // Slot id - 1 holds property id: "message" has id 2 and lives in values[1]. A slot without a
    // type has not been set yet.
    GValue values[kPropertyCount];
    // The prompt waiting for an answer: its task, and whether it asks for a password.
    GTask* pending;
    // Picks how the task is completed, with a pointer or an int. It has to match the finish
    // function that the caller will use.
    bool wantsPassword;
    std::string password;
};

struct ScriptedPromptClass {
    GObjectClass parent_class;
};

// The one prompt open now; GCR_SYSTEM_PROMPTER_SINGLE shows one at a time.
ScriptedPrompt* g_open = nullptr;

// Declared early because the type macro below refers to it, while its body needs the handlers
// defined further down.
void scripted_prompt_iface(GcrPromptIface* iface);

G_DEFINE_TYPE_WITH_CODE(ScriptedPrompt, scripted_prompt, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GCR_TYPE_PROMPT, scripted_prompt_iface))

void scripted_prompt_init(ScriptedPrompt* self) {
    for (GValue& value : self->values)
        value = G_VALUE_INIT;
    self->pending = nullptr;
    self->wantsPassword = false;
    new (&self->password) std::string();
    // A prompt becomes the target of the control calls as soon as it is built, before it asks
    // anything, which is why onControlCall checks for a pending task as well.
    g_open = self;
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = reinterpret_cast<ScriptedPrompt*>(object);
    if (id == 0 || id > kPropertyCount) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    GValue& stored = self->values[id - 1];
    // g_value_init accepts only a zeroed value, so what an earlier set left here is released
    // first.
    if (G_IS_VALUE(&stored))
        g_value_unset(&stored);
    g_value_init(&stored, G_VALUE_TYPE(value));
    g_value_copy(value, &stored);
    g_object_notify_by_pspec(object, pspec);
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = reinterpret_cast<ScriptedPrompt*>(object);
    if (id == 0 || id > kPropertyCount) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    const GValue& stored = self->values[id - 1];
    if (G_IS_VALUE(&stored))
        g_value_copy(&stored, value);
    else
        g_param_value_set_default(pspec, value);
}

// Needs a pending task. Completes it with the user's choice and drops the reference that ask()
// kept.
void answer(ScriptedPrompt* self, bool proceed) {
    GTask* task = self->pending;
    // Cleared before the task returns: the caller's callback may run inside that return and ask
    // again, and ask() would turn it away as busy.
    self->pending = nullptr;
    if (self->wantsPassword) {
        // Cancelling is a null pointer with no error, while an empty password is still a non-null
        // string. The task gets the prompt's own buffer and no free function, so the password must
        // stay unchanged until the caller has read it.
        g_task_return_pointer(task, proceed ? const_cast<char*>(self->password.c_str()) : nullptr,
                              nullptr);
    } else {
        g_task_return_int(task, proceed ? GCR_PROMPT_REPLY_CONTINUE : GCR_PROMPT_REPLY_CANCEL);
    }
    g_object_unref(task);
}

void finalize(GObject* object) {
    auto* self = reinterpret_cast<ScriptedPrompt*>(object);
    // A newer prompt may already have taken this place, so it is cleared only if it still points
    // here.
    if (g_open == self)
        g_open = nullptr;
    for (GValue& value : self->values) {
        if (G_IS_VALUE(&value))
            g_value_unset(&value);
    }
    self->password.~basic_string();
    G_OBJECT_CLASS(scripted_prompt_parent_class)->finalize(object);
}

void scripted_prompt_class_init(ScriptedPromptClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;
    // Types and defaults come from the GcrPrompt interface, so only the id is assigned here: id 1
    // is "title", id 11 is "cancel-label".
    for (guint id = 1; id <= kPropertyCount; ++id)
        g_object_class_override_property(objectClass, id, kPromptProperties[id - 1]);
}

// Starts a question and returns at once. The task stays in pending until a control call or
// closePrompt answers it.
void ask(GcrPrompt* prompt, bool wantsPassword, GCancellable* cancellable,
         GAsyncReadyCallback callback, gpointer data) {
    auto* self = reinterpret_cast<ScriptedPrompt*>(prompt);
    GTask* task = g_task_new(prompt, cancellable, callback, data);
    // A second question fails through its own callback, and the first one goes on waiting.
    if (self->pending) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_BUSY, "already prompting");
        g_object_unref(task);
        return;
    }
    // The reference from g_task_new moves into pending, so there is no unref on this path.
    self->pending = task;
    self->wantsPassword = wantsPassword;
}

void passwordAsync(GcrPrompt* prompt, GCancellable* cancellable, GAsyncReadyCallback callback,
                   gpointer data) {
    ask(prompt, true, cancellable, callback, data);
}

// The string returned still belongs to the prompt. Null means cancelled if no error is set.
const gchar* passwordFinish(GcrPrompt*, GAsyncResult* result, GError** error) {
    return static_cast<const gchar*>(g_task_propagate_pointer(G_TASK(result), error));
}

void confirmAsync(GcrPrompt* prompt, GCancellable* cancellable, GAsyncReadyCallback callback,
                  gpointer data) {
    ask(prompt, false, cancellable, callback, data);
}

GcrPromptReply confirmFinish(GcrPrompt*, GAsyncResult* result, GError** error) {
    return static_cast<GcrPromptReply>(g_task_propagate_int(G_TASK(result), error));
}

// A question still waiting is answered as cancelled, so its caller gets its callback rather than
// waiting forever.
void closePrompt(GcrPrompt* prompt) {
    auto* self = reinterpret_cast<ScriptedPrompt*>(prompt);
    if (self->pending)
        answer(self, false);
    if (g_open == self)
        g_open = nullptr;
}

void scripted_prompt_iface(GcrPromptIface* iface) {
    iface->prompt_password_async = passwordAsync;
    iface->prompt_password_finish = passwordFinish;
    iface->prompt_confirm_async = confirmAsync;
    iface->prompt_confirm_finish = confirmFinish;
    iface->prompt_close = closePrompt;
}

// GDBus checks incoming calls against this description and rejects unknown methods and wrong
// argument types before onControlCall sees them.
constexpr char kControlXml[] = R"(<node>
  <interface name="io.github.quellmark.TestPrompter">
    <method name="Enter"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
    <method name="Cancel"><arg type="b" direction="out"/></method>
    <method name="IsOpen"><arg type="b" direction="out"/></method>
  </interface>
</node>)";

void onControlCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    // Read before answering, since answer() clears pending and the reply must tell whether there
    // was a prompt to answer.
    const bool open = g_open && g_open->pending;
    if (open && g_strcmp0(method, "IsOpen") != 0) {
        if (g_strcmp0(method, "Enter") == 0) {
            const gchar* password = nullptr;
            g_variant_get(parameters, "(&s)", &password);
            // Copied out of the message, and before answer(), which hands out this very buffer.
            g_open->password = password;
            answer(g_open, true);
        } else {
            // Only Cancel gets here: IsOpen is excluded above, and other names are not in the
            // interface.
            answer(g_open, false);
        }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", open));
}

// Asks the bus for the name without waiting in line for it. If another process owns it, the result
// is false with no message printed.
bool takeName(GDBusConnection* bus, const char* name) {
    GError* error = nullptr;
    constexpr guint32 kDoNotQueue = 4;
    constexpr guint32 kPrimaryOwner = 1;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name, kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "cannot take %s: %s\n", name, error->message);
        g_error_free(error);
        return false;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == kPrimaryOwner;
}

} // namespace

int main() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    GcrSystemPrompter* prompter =
        gcr_system_prompter_new(GCR_SYSTEM_PROMPTER_SINGLE, scripted_prompt_get_type());
    gcr_system_prompter_register(prompter, bus);

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kControlXml, &error);
    const GDBusInterfaceVTable vtable{onControlCall, nullptr, nullptr, {}};
    // If the XML fails to parse, registration is skipped, so error holds the one failure that
    // happened. Registration reports failure as id 0.
    if (!node || g_dbus_connection_register_object(bus, "/io/github/quellmark/TestPrompter",
                                                   node->interfaces[0], &vtable, nullptr, nullptr,
                                                   &error) == 0) {
        std::fprintf(stderr, "cannot serve the controls: %s\n", error->message);
        return 1;
    }
    // The controls first: whoever sees the prompter's name may answer at once.
    if (!takeName(bus, "io.github.quellmark.TestPrompter") ||
        !takeName(bus, "org.gnome.keyring.SystemPrompter"))
        return 1;

    // Prompts and control calls are both handled by this loop on one thread, so g_open needs no
    // lock. Calls that arrive before it runs wait until it does.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}
