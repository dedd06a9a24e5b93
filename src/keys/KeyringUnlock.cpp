// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/KeyringUnlock.h"

#include "keys/BoundedCall.h"
#include "keys/GLibHandles.h"
#include "keys/SecretServiceAccess.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// After GLib's headers, which name struct members after Qt's keywords.
#include <QCoreApplication>
#include <QTimer>

namespace quellmark {
namespace {

class Waiter;

// The context that every unlock's worker runs libsecret in, one for the program's life. A call
// leaves work queued on the context it ran in, well after it has ended: replies to the calls its
// objects still had in flight, signals for them, the destroy notifications of its watches. Each
// of those holds the context, so a context of each unlock's own would never be freed (an eventfd
// and every object behind it, per unlock). On this one, what is left runs at the next unlock.
// Workers never overlap: the keyring gate lets one through at a time, and a worker gives the
// context up before it leaves the gate.
GMainContext* unlockContext() {
    static GMainContext* const context = g_main_context_new();
    return context;
}

std::mutex& seamsMutex() {
    static std::mutex mutex;
    return mutex;
}

UnlockSeams& seams() {
    static UnlockSeams instance;
    return instance;
}

void runSeam(std::function<void()> UnlockSeams::*which) {
    std::function<void()> seam;
    {
        const std::lock_guard lock(seamsMutex());
        seam = seams().*which;
    }
    if (seam)
        seam();
}

// One unlock, from its start on the worker to its end; it lives as long as the worker or anyone
// waiting for it needs it.
struct UnlockRun {
    explicit UnlockRun(std::chrono::milliseconds giveUpAfter)
        : bound(giveUpAfter) {}

    // How long a cancelled call may take to end, and a service to show its prompt.
    const std::chrono::milliseconds bound;
    // The calls before the unlock (opening the service, finding what is locked); no prompt can be
    // up during them, so any thread may cancel them.
    glib::ObjectPtr<GCancellable> setup{g_cancellable_new()};
    // libsecret's unlock call. Cancelled on the worker only: before its prompt is up, or once its
    // service has gone. The prompt itself takes no cancellable, so that nothing dismisses it
    // under the user.
    glib::ObjectPtr<GCancellable> unlock{g_cancellable_new()};
    // Written under `mutex` (read without it only to answer keyringPromptOpen()): whether the
    // prompt is shown, and whether it may no longer be, since nobody waits for it any more or the
    // bound has passed. At most one of them is ever set, so a request that is told "no prompt"
    // never has one shown after all, and one whose prompt is shown is never told it has none.
    std::atomic<bool> promptShown{false};
    bool noPrompt = false;
    // Set by the worker under `mutex`, once `result` is written.
    std::atomic<bool> ended{false};
    UnlockResult result;

    std::mutex mutex;
    // The requests still waiting; only the main thread adds or takes them.
    std::vector<Waiter*> waiters;
};

// The unlock that a new request may join; main thread only. It keeps no run alive.
std::weak_ptr<UnlockRun>& openRun() {
    static std::weak_ptr<UnlockRun> run;
    return run;
}

// On the worker, as libsecret asks for the prompt: it is shown unless nobody waits for it any
// more, and from then on it is the user's.
bool mayShowPrompt(UnlockRun& run) {
    runSeam(&UnlockSeams::beforePrompt);
    const std::lock_guard lock(run.mutex);
    if (run.noPrompt || g_cancellable_is_cancelled(run.unlock.get()))
        return false;
    run.promptShown = true;
    return true;
}

// On the main thread: no prompt may be shown from now on, unless one already is. True when none
// is, and none will be.
bool forbidPromptUnlessShown(UnlockRun& run) {
    const std::lock_guard lock(run.mutex);
    if (!run.promptShown)
        run.noPrompt = true;
    return !run.promptShown;
}

// Runs `work` on the unlock's worker, from any thread. A run whose worker has ended, or that is
// gone, runs nothing more.
void onWorker(const std::shared_ptr<UnlockRun>& run, void (*work)(UnlockRun&)) {
    struct Posted {
        std::weak_ptr<UnlockRun> run;
        void (*work)(UnlockRun&);
    };
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle,
        [](gpointer data) -> gboolean {
            const auto* posted = static_cast<const Posted*>(data);
            if (const std::shared_ptr<UnlockRun> run = posted->run.lock(); run && !run->ended)
                posted->work(*run);
            return G_SOURCE_REMOVE;
        },
        new Posted{run, work}, [](gpointer data) { delete static_cast<Posted*>(data); });
    g_source_attach(idle, unlockContext());
    g_source_unref(idle);
}

// On the worker: nobody waits any more. A prompt that is up stays the user's.
void giveUpIfUnseen(UnlockRun& run) {
    bool forbidden = false;
    {
        const std::lock_guard lock(run.mutex);
        forbidden = run.noPrompt;
    }
    if (forbidden)
        g_cancellable_cancel(run.unlock.get());
}

// Withdraws the run when its last request has gone: the calls before the unlock stop at once,
// libsecret's call stops on the worker if its prompt is not up yet, and no prompt comes up after.
void withdraw(const std::shared_ptr<UnlockRun>& run) {
    forbidPromptUnlessShown(*run);
    g_cancellable_cancel(run->setup.get());
    onWorker(run, giveUpIfUnseen);
}

class Waiter final : public UnlockRequest {
public:
    // A request that waits for the run, or none when the run's worker has already ended: the
    // check and the joining are one step under the run's lock, which is also the lock under which
    // the worker ends and looks for requests to tell.
    static std::unique_ptr<Waiter> enter(const std::shared_ptr<UnlockRun>& run,
                                         std::function<void(UnlockResult)> done,
                                         std::chrono::milliseconds bound) {
        std::unique_ptr<Waiter> waiter;
        {
            const std::lock_guard lock(run->mutex);
            if (run->ended)
                return nullptr;
            waiter.reset(new Waiter(run, std::move(done)));
            run->waiters.push_back(waiter.get());
        }
        waiter->startBound(bound);
        return waiter;
    }

    ~Waiter() override { leave(); }

    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Tells the end once; `done` may destroy this request, so nothing here is touched after it.
    void finish(UnlockResult result) {
        leave();
        m_bound.stop();
        std::function<void(UnlockResult)> done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(std::move(result));
    }

private:
    Waiter(std::shared_ptr<UnlockRun> run, std::function<void(UnlockResult)> done)
        : m_run(std::move(run))
        , m_done(std::move(done)) {}

    // A service that has not shown its prompt within the bound is given up on; one that has is
    // waited for as long as the user takes.
    void startBound(std::chrono::milliseconds bound) {
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, [this, bound] {
            if (forbidPromptUnlessShown(*m_run))
                finish({UnlockOutcome::StayedLocked,
                        "no prompt within " + std::to_string(bound.count()) + " ms"});
        });
        m_bound.start(bound);
    }

    void leave() {
        bool last = false;
        {
            const std::lock_guard lock(m_run->mutex);
            auto& waiters = m_run->waiters;
            const auto found = std::find(waiters.begin(), waiters.end(), this);
            if (found == waiters.end())
                return;
            waiters.erase(found);
            last = waiters.empty();
        }
        if (last && !m_run->ended)
            withdraw(m_run);
    }

    std::shared_ptr<UnlockRun> m_run;
    std::function<void(UnlockResult)> m_done;
    QTimer m_bound;
};

// On the main thread, once the worker has ended: every request still waiting hears the end.
void tellWaiters(const std::shared_ptr<UnlockRun>& run) {
    for (;;) {
        Waiter* next = nullptr;
        {
            const std::lock_guard lock(run->mutex);
            if (run->waiters.empty())
                return;
            next = run->waiters.front();
        }
        next->finish(run->result);
    }
}

// ---- The unlock on its worker ----------------------------------------------------------------

// The objects that libsecret made for one unlock. Each is let go only once the calls it still has
// in flight have been answered (a keyring that has just been unlocked reloads its properties),
// and with it what it left queued on the context; until then the unlock is not over.
class MadeObjects final {
public:
    void track(gpointer object) {
        m_alive->fetch_add(1);
        // The count outlives this tracker: an object may still go after the worker stopped
        // waiting for it.
        g_object_weak_ref(
            G_OBJECT(object),
            [](gpointer data, GObject*) {
                const std::unique_ptr<Count> alive(static_cast<Count*>(data));
                (*alive)->fetch_sub(1);
                g_main_context_wakeup(unlockContext());
            },
            new Count(m_alive));
    }
    bool allGone() const { return *m_alive == 0; }

private:
    using Count = std::shared_ptr<std::atomic<int>>;
    Count m_alive = std::make_shared<std::atomic<int>>(0);
};

// Runs the context until libsecret has let go of every object it made for the unlock (within the
// bound), then whatever else can run now; anything still to come runs at the next unlock.
void settle(const MadeObjects& made, std::chrono::milliseconds bound) {
    GMainContext* context = unlockContext();
    bool late = false;
    const glib::SourcePtr timeout(g_timeout_source_new(static_cast<guint>(bound.count())));
    g_source_set_callback(
        timeout.get(),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(timeout.get(), context);
    while (!made.allGone() && !late)
        g_main_context_iteration(context, TRUE);
    while (g_main_context_iteration(context, FALSE)) {
    }
}

// libsecret shows a Secret Service prompt through its service's prompt_async. A service of this
// type holds that conversation itself (org.freedesktop.Secret.Prompt: Prompt, then the Completed
// signal) instead of libsecret's own, which never ends when the service leaves the bus while its
// prompt is open (libsecret 0.20), and so would keep the call, its objects and our callback for
// good. Here the call ends as soon as the process that shows the prompt has left the bus, and
// nothing ever sends Dismiss: a prompt once shown is the user's. It is shown only while someone
// still waits for it (mayShowPrompt); the run is kept under kRunKey.
constexpr char kRunKey[] = "quellmark-unlock-run";
constexpr char kPromptInterface[] = "org.freedesktop.Secret.Prompt";
// Marks the tasks of our prompts.
constexpr char kPromptTag = 0;

struct QuellmarkPromptingService {
    SecretService parent;
};
struct QuellmarkPromptingServiceClass {
    SecretServiceClass parent_class;
};

G_DEFINE_TYPE(QuellmarkPromptingService, quellmark_prompting_service, SECRET_TYPE_SERVICE)

void quellmark_prompting_service_init(QuellmarkPromptingService*) {}

// One prompt's conversation, the task data of its GTask.
struct PromptCall {
    glib::ObjectPtr<GDBusConnection> connection;
    GVariantType* returnType = nullptr;
    guint completedSignal = 0;
    guint ownerWatch = 0;
    bool ended = false;

    ~PromptCall() {
        if (returnType)
            g_variant_type_free(returnType);
    }
};

// Ends the prompt's call once, with what the prompt gave or why it gave nothing; takes either. The
// signal and the watch hold the task until their destroy notifications have run on the context.
void endPrompt(GTask* task, GVariant* result, GError* error) {
    auto* call = static_cast<PromptCall*>(g_task_get_task_data(task));
    if (call->ended) {
        if (result)
            g_variant_unref(result);
        if (error)
            g_error_free(error);
        return;
    }
    call->ended = true;
    if (call->completedSignal)
        g_dbus_connection_signal_unsubscribe(call->connection.get(), call->completedSignal);
    if (call->ownerWatch)
        g_bus_unwatch_name(call->ownerWatch);
    if (error)
        g_task_return_error(task, error);
    else
        g_task_return_pointer(task, result, reinterpret_cast<GDestroyNotify>(g_variant_unref));
}

void onPromptCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    GTask* task = G_TASK(data);
    const auto* call = static_cast<PromptCall*>(g_task_get_task_data(task));
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) {
        endPrompt(task, nullptr,
                  g_error_new(G_DBUS_ERROR, G_DBUS_ERROR_INVALID_SIGNATURE,
                              "the prompt completed with (%s), not (bv)",
                              g_variant_get_type_string(parameters)));
        return;
    }
    gboolean dismissed = FALSE;
    GVariant* result = nullptr;
    g_variant_get(parameters, "(bv)", &dismissed, &result);
    if (dismissed) {
        // What a dismissed prompt gives means nothing. libsecret reads an answer without an error
        // as one of the type it asked for: for an unlock, an empty list, nothing unlocked.
        g_variant_unref(result);
        if (call->returnType && g_variant_type_is_array(call->returnType))
            endPrompt(task,
                      g_variant_ref_sink(g_variant_new_array(
                          g_variant_type_element(call->returnType), nullptr, 0)),
                      nullptr);
        else
            endPrompt(task, nullptr,
                      g_error_new(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the prompt was dismissed"));
    } else if (call->returnType && !g_variant_is_of_type(result, call->returnType)) {
        GError* error = g_error_new(G_DBUS_ERROR, G_DBUS_ERROR_INVALID_SIGNATURE,
                                    "the prompt answered %s", g_variant_get_type_string(result));
        g_variant_unref(result);
        endPrompt(task, nullptr, error);
    } else {
        endPrompt(task, result, nullptr);
    }
}

void onPromptOwnerVanished(GDBusConnection*, const gchar* name, gpointer data) {
    endPrompt(G_TASK(data), nullptr,
              g_error_new(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER,
                          "%s left the bus while its prompt was open", name));
}

void onPromptCalled(GObject* source, GAsyncResult* result, gpointer data) {
    const glib::ObjectPtr<GTask> task(G_TASK(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply)
        g_variant_unref(reply);
    // Shown: the answer comes with the Completed signal.
    if (error)
        endPrompt(task.get(), nullptr, error);
}

void promptIfStillWanted(SecretService* self, SecretPrompt* prompt, const GVariantType* returnType,
                         GCancellable*, GAsyncReadyCallback callback, gpointer data) {
    // No cancellable, ever: cancelling a prompt that is up would dismiss it under the user.
    const glib::ObjectPtr<GTask> task(g_task_new(self, nullptr, callback, data));
    g_task_set_source_tag(task.get(), const_cast<char*>(&kPromptTag));
    auto* call = new PromptCall;
    g_task_set_task_data(task.get(), call,
                         [](gpointer callData) { delete static_cast<PromptCall*>(callData); });
    auto* run = static_cast<UnlockRun*>(g_object_get_data(G_OBJECT(self), kRunKey));
    if (!run || !mayShowPrompt(*run)) {
        // Withdrawn before the prompt: it is never shown, and the service hears nothing of it.
        g_task_return_new_error(task.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED,
                                "withdrawn before the prompt was shown");
        return;
    }
    GDBusProxy* proxy = G_DBUS_PROXY(prompt);
    call->connection.reset(G_DBUS_CONNECTION(g_object_ref(g_dbus_proxy_get_connection(proxy))));
    if (returnType)
        call->returnType = g_variant_type_copy(returnType);
    // The process that owns the service's name now; its leaving ends the prompt, and a service
    // that takes the name after it knows nothing of this prompt.
    gchar* owner = g_dbus_proxy_get_name_owner(proxy);
    if (!owner) {
        endPrompt(task.get(), nullptr,
                  g_error_new(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER,
                              "%s has no owner to show its prompt", keyring::kServiceName));
        return;
    }
    const gchar* path = g_dbus_proxy_get_object_path(proxy);
    GDBusConnection* connection = call->connection.get();
    call->completedSignal = g_dbus_connection_signal_subscribe(
        connection, owner, kPromptInterface, "Completed", path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        onPromptCompleted, g_object_ref(task.get()), g_object_unref);
    call->ownerWatch = g_bus_watch_name_on_connection(
        connection, owner, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, onPromptOwnerVanished,
        g_object_ref(task.get()), g_object_unref);
    g_dbus_connection_call(connection, owner, path, kPromptInterface, "Prompt",
                           g_variant_new("(s)", ""), G_VARIANT_TYPE("()"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, onPromptCalled,
                           g_object_ref(task.get()));
    g_free(owner);
}

GVariant* promptFinish(SecretService*, GAsyncResult* result, GError** error) {
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void quellmark_prompting_service_class_init(QuellmarkPromptingServiceClass* klass) {
    SECRET_SERVICE_CLASS(klass)->prompt_async = promptIfStillWanted;
    SECRET_SERVICE_CLASS(klass)->prompt_finish = promptFinish;
}

// What stands locked between us and our keys: every locked keyring (GNOME Keyring lists no items
// of a locked one, so any of them may hold a key of ours) and every locked item of ours.
glib::ObjectList lockedObjects(SecretService* service, GCancellable* cancellable, MadeObjects& made,
                               std::string& failure) {
    GList* locked = nullptr;
    const glib::ObjectList collections(secret_service_get_collections(service));
    for (GList* node = collections.get(); node; node = node->next) {
        auto* collection = static_cast<SecretCollection*>(node->data);
        made.track(collection);
        if (secret_collection_get_locked(collection))
            locked = g_list_prepend(locked, g_object_ref(collection));
    }
    const glib::HashTablePtr attributes = keyring::anyOfOurs();
    GError* raw = nullptr;
    const glib::ObjectList items(secret_service_search_sync(
        service, keyring::schema(), attributes.get(), SECRET_SEARCH_ALL, cancellable, &raw));
    const glib::ErrorPtr error(raw);
    if (error)
        failure = "searching for our items: " + glib::describe(error.get());
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        made.track(item);
        if (secret_item_get_locked(item))
            locked = g_list_prepend(locked, g_object_ref(item));
    }
    return glib::ObjectList(g_list_reverse(locked));
}

// The unlock's state on its worker. libsecret's callback and the name watch keep references of
// their own, since either may run after the worker has stopped waiting (at the next unlock, on
// the same context); neither touches `run` then.
struct Unlocking {
    UnlockRun* run = nullptr;
    SecretService* service = nullptr;
    GList* locked = nullptr;
    bool started = false;
    bool finished = false;
    bool gone = false;
    bool gaveUp = false;
    UnlockResult result;
    glib::SourcePtr giveUp;
};

void onUnlockFinished(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<Unlocking>> owned(
        static_cast<std::shared_ptr<Unlocking>*>(data));
    Unlocking& state = **owned;
    GList* unlocked = nullptr;
    GError* raw = nullptr;
    const gint count =
        secret_service_unlock_finish(SECRET_SERVICE(source), result, &unlocked, &raw);
    const glib::ErrorPtr error(raw);
    const glib::ObjectList unlockedObjects(unlocked);
    state.finished = true;
    if (error) {
        state.result = {UnlockOutcome::StayedLocked, "unlocking: " + glib::describe(error.get())};
    } else if (count > 0) {
        state.result = {UnlockOutcome::Unlocked, {}};
    } else {
        // A dismissed or impossible prompt unlocks nothing and, with most services, says nothing.
        state.result = {UnlockOutcome::StayedLocked, "the prompt was dismissed, nothing unlocked"};
    }
}

void onServiceAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto& owned = *static_cast<std::shared_ptr<Unlocking>*>(data);
    Unlocking& state = *owned;
    if (state.started || state.finished || state.gone)
        return;
    if (g_cancellable_is_cancelled(state.run->unlock.get())) {
        state.finished = true;
        state.result = {UnlockOutcome::StayedLocked, "withdrawn before the unlock began"};
        return;
    }
    state.started = true;
    secret_service_unlock(state.service, state.locked, state.run->unlock.get(), onUnlockFinished,
                          new std::shared_ptr<Unlocking>(owned));
}

void onServiceVanished(GDBusConnection*, const gchar*, gpointer data) {
    Unlocking& state = **static_cast<std::shared_ptr<Unlocking>*>(data);
    if (state.gone)
        return;
    // A prompt of a service that is gone never completes; the call ends with our prompt's, which
    // sees the service's process leave the bus too.
    state.gone = true;
    g_cancellable_cancel(state.run->unlock.get());
}

// Once cancelled, libsecret's call ends soon, but not always: one whose service left mid-prompt
// may never finish, and a worker stuck for good would turn every later keyring call away.
gboolean onUnlockCancelled(GCancellable*, gpointer data) {
    Unlocking& state = *static_cast<Unlocking*>(data);
    if (!state.giveUp) {
        state.giveUp.reset(g_timeout_source_new(static_cast<guint>(state.run->bound.count())));
        g_source_set_callback(
            state.giveUp.get(),
            [](gpointer stateData) -> gboolean {
                static_cast<Unlocking*>(stateData)->gaveUp = true;
                return G_SOURCE_REMOVE;
            },
            &state, nullptr);
        g_source_attach(state.giveUp.get(), unlockContext());
    }
    return G_SOURCE_REMOVE;
}

UnlockResult unlockOn(UnlockRun& run, MadeObjects& made) {
    GMainContext* context = unlockContext();
    const keyring::OpenedService opened = keyring::openService(
        SECRET_SERVICE_LOAD_COLLECTIONS, run.setup.get(), quellmark_prompting_service_get_type());
    if (opened.reach == keyring::Reach::Absent)
        return {UnlockOutcome::ServiceGone, opened.cause};
    if (opened.reach != keyring::Reach::Open)
        return {UnlockOutcome::StayedLocked, opened.cause};
    SecretService* service = opened.service.get();
    made.track(service);
    std::string failure;
    const glib::ObjectList locked = lockedObjects(service, run.setup.get(), made, failure);
    if (!failure.empty())
        return {UnlockOutcome::StayedLocked, failure};
    if (!locked)
        return {UnlockOutcome::Unlocked, {}};

    const auto state = std::make_shared<Unlocking>();
    state->run = &run;
    state->service = service;
    state->locked = locked.get();
    g_object_set_data(G_OBJECT(service), kRunKey, &run);

    const glib::SourcePtr cancelled(g_cancellable_source_new(run.unlock.get()));
    g_source_set_callback(cancelled.get(), G_SOURCE_FUNC(onUnlockCancelled), state.get(), nullptr);
    g_source_attach(cancelled.get(), context);
    // The unlock starts once the service is known to be there; a service that is not, or that
    // leaves while its prompt is up, ends the wait.
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(service));
    auto* watched = new std::shared_ptr<Unlocking>(state);
    const guint watch = g_bus_watch_name_on_connection(
        bus, keyring::kServiceName, G_BUS_NAME_WATCHER_FLAGS_NONE, onServiceAppeared,
        onServiceVanished, watched,
        [](gpointer data) { delete static_cast<std::shared_ptr<Unlocking>*>(data); });

    // Until libsecret's call has ended, even once the service has gone, so that the call lets go
    // of all it holds here; a service that went before the call began ends the wait at once.
    const auto waiting = [&state] {
        if (state->gaveUp)
            return false;
        if (state->started)
            return !state->finished;
        return !state->finished && !state->gone;
    };
    while (waiting())
        g_main_context_iteration(context, TRUE);

    g_bus_unwatch_name(watch);
    g_object_set_data(G_OBJECT(service), kRunKey, nullptr);
    state->giveUp.reset();
    if (state->finished && state->result.outcome == UnlockOutcome::Unlocked)
        return state->result;
    if (state->gone)
        return {UnlockOutcome::ServiceGone,
                std::string(keyring::kServiceName) + " has no owner on the session bus"};
    if (!state->finished)
        return {UnlockOutcome::StayedLocked, "libsecret did not finish a cancelled unlock"};
    return state->result;
}

} // namespace

std::unique_ptr<UnlockRequest> requestKeyringUnlock(std::function<void(UnlockResult)> done,
                                                    std::chrono::milliseconds bound) {
    if (const std::shared_ptr<UnlockRun> open = openRun().lock(); open && open->promptShown) {
        runSeam(&UnlockSeams::beforeJoin);
        // Its worker may have ended meanwhile; then this request starts an unlock of its own.
        if (std::unique_ptr<Waiter> joined = Waiter::enter(open, done, bound))
            return joined;
    }

    auto run = std::make_shared<UnlockRun>(bound);
    std::unique_ptr<Waiter> request = Waiter::enter(run, std::move(done), bound);
    const bool started = startDetached(
        [run] {
            GMainContext* context = unlockContext();
            g_main_context_push_thread_default(context);
            MadeObjects made;
            run->result = unlockOn(*run, made);
            settle(made, run->bound);
            g_main_context_pop_thread_default(context);
        },
        [run] {
            // Only while a request waits is the application sure to be there to post to.
            const std::lock_guard lock(run->mutex);
            run->ended = true;
            if (!run->waiters.empty())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [run] { tellWaiters(run); },
                    Qt::QueuedConnection);
        });
    if (!started) {
        // No worker: nothing to withdraw, and nobody may hear of it.
        run->ended = true;
        return nullptr;
    }
    openRun() = run;
    return request;
}

bool keyringPromptOpen() {
    const std::shared_ptr<UnlockRun> open = openRun().lock();
    return open && !open->ended && open->promptShown;
}

void setUnlockSeams(UnlockSeams seamsForTests) {
    const std::lock_guard lock(seamsMutex());
    seams() = std::move(seamsForTests);
}

} // namespace quellmark
