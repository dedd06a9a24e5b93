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

// One unlock, from its start on the worker to its end; it lives as long as the worker or anyone
// waiting for it needs it.
struct UnlockRun {
    explicit UnlockRun(std::chrono::milliseconds giveUpAfter)
        : bound(giveUpAfter) {}

    // How long a cancelled call may take to end, and a service to show its prompt.
    const std::chrono::milliseconds bound;
    // The worker's own context: every libsecret call of the unlock, and everything that may touch
    // its prompt, runs there.
    glib::ContextPtr context{g_main_context_new()};
    // The calls before the unlock (opening the service, finding what is locked); no prompt can be
    // up during them, so any thread may cancel them.
    glib::ObjectPtr<GCancellable> setup{g_cancellable_new()};
    // libsecret's unlock call. Cancelled on the worker only, and only before its prompt is up:
    // cancelling later makes libsecret dismiss the prompt under the user.
    glib::ObjectPtr<GCancellable> unlock{g_cancellable_new()};
    std::atomic<bool> promptShown{false};
    std::atomic<bool> ended{false};
    // The end, written by the worker before `ended`.
    UnlockResult result;

    std::mutex mutex;
    // The requests still waiting; only the main thread adds or takes them.
    std::vector<Waiter*> waiters;
};

// The unlock that a new request may join; main thread only.
std::shared_ptr<UnlockRun>& openRun() {
    static std::shared_ptr<UnlockRun> run;
    return run;
}

// Runs `work` on the run's own context, from any thread. A run that has ended runs nothing more.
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
            if (const std::shared_ptr<UnlockRun> run = posted->run.lock())
                posted->work(*run);
            return G_SOURCE_REMOVE;
        },
        new Posted{run, work}, [](gpointer data) { delete static_cast<Posted*>(data); });
    g_source_attach(idle, run->context.get());
    g_source_unref(idle);
}

// On the worker: nobody waits any more. A prompt that is up stays the user's.
void giveUpIfUnseen(UnlockRun& run) {
    bool nobodyWaits = false;
    {
        const std::lock_guard lock(run.mutex);
        nobodyWaits = run.waiters.empty();
    }
    if (nobodyWaits && !run.promptShown)
        g_cancellable_cancel(run.unlock.get());
}

// Withdraws the run when its last request has gone: the calls before the unlock stop at once,
// libsecret's call stops on the worker if its prompt is not up yet.
void withdraw(const std::shared_ptr<UnlockRun>& run) {
    g_cancellable_cancel(run->setup.get());
    onWorker(run, giveUpIfUnseen);
}

class Waiter final : public UnlockRequest {
public:
    Waiter(std::shared_ptr<UnlockRun> run, std::function<void(UnlockResult)> done,
           std::chrono::milliseconds bound)
        : m_run(std::move(run))
        , m_done(std::move(done)) {
        {
            const std::lock_guard lock(m_run->mutex);
            m_run->waiters.push_back(this);
        }
        m_bound.setSingleShot(true);
        // A service that has not shown its prompt within the bound is given up on; one that has
        // is waited for as long as the user takes.
        QObject::connect(&m_bound, &QTimer::timeout, [this, bound] {
            if (!m_run->promptShown)
                finish({UnlockOutcome::StayedLocked,
                        "no prompt within " + std::to_string(bound.count()) + " ms"});
        });
        m_bound.start(bound);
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
    if (openRun() == run)
        openRun().reset();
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

// libsecret shows a Secret Service prompt through its service's prompt_async; a service of this
// type first marks the prompt as shown, which lifts the bound on the wait and from then on keeps
// the call from being cancelled. A call withdrawn before that shows no prompt at all. The run is
// kept under kRunKey.
constexpr char kRunKey[] = "quellmark-unlock-run";
// Marks the answer to a prompt that was never shown.
constexpr char kNeverShown = 0;

struct QuellmarkPromptingService {
    SecretService parent;
};
struct QuellmarkPromptingServiceClass {
    SecretServiceClass parent_class;
};

G_DEFINE_TYPE(QuellmarkPromptingService, quellmark_prompting_service, SECRET_TYPE_SERVICE)

void quellmark_prompting_service_init(QuellmarkPromptingService*) {}

void promptIfStillWanted(SecretService* self, SecretPrompt* prompt, const GVariantType* returnType,
                         GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    auto* run = static_cast<UnlockRun*>(g_object_get_data(G_OBJECT(self), kRunKey));
    if (run && g_cancellable_is_cancelled(run->unlock.get())) {
        // Withdrawn before the prompt: it is never shown, and the service hears nothing of it.
        GTask* task = g_task_new(self, nullptr, callback, data);
        g_task_set_source_tag(task, const_cast<char*>(&kNeverShown));
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED,
                                "withdrawn before the prompt was shown");
        g_object_unref(task);
        return;
    }
    if (run)
        run->promptShown = true;
    // From here on the prompt is the user's: the call goes on without a cancellable, so that
    // nothing ever dismisses it from our side.
    static_cast<void>(cancellable);
    SECRET_SERVICE_CLASS(quellmark_prompting_service_parent_class)
        ->prompt_async(self, prompt, returnType, nullptr, callback, data);
}

GVariant* promptFinish(SecretService* self, GAsyncResult* result, GError** error) {
    if (g_task_is_valid(result, self) && g_task_get_source_tag(G_TASK(result)) == &kNeverShown)
        return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
    return SECRET_SERVICE_CLASS(quellmark_prompting_service_parent_class)
        ->prompt_finish(self, result, error);
}

void quellmark_prompting_service_class_init(QuellmarkPromptingServiceClass* klass) {
    SECRET_SERVICE_CLASS(klass)->prompt_async = promptIfStillWanted;
    SECRET_SERVICE_CLASS(klass)->prompt_finish = promptFinish;
}

// What stands locked between us and our keys: every locked keyring (GNOME Keyring lists no items
// of a locked one, so any of them may hold a key of ours) and every locked item of ours.
glib::ObjectList lockedObjects(SecretService* service, GCancellable* cancellable,
                               std::string& failure) {
    GList* locked = nullptr;
    const glib::ObjectList collections(secret_service_get_collections(service));
    for (GList* node = collections.get(); node; node = node->next) {
        auto* collection = static_cast<SecretCollection*>(node->data);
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
        if (secret_item_get_locked(item))
            locked = g_list_prepend(locked, g_object_ref(item));
    }
    return glib::ObjectList(g_list_reverse(locked));
}

// The unlock's state on its worker; libsecret's callback keeps a reference of its own, since a
// call whose service left mid-prompt may finish after the worker has stopped waiting, or never.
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
    if (state.started)
        return;
    state.started = true;
    if (g_cancellable_is_cancelled(state.run->unlock.get())) {
        state.finished = true;
        state.result = {UnlockOutcome::StayedLocked, "withdrawn before the unlock began"};
        return;
    }
    secret_service_unlock(state.service, state.locked, state.run->unlock.get(), onUnlockFinished,
                          new std::shared_ptr<Unlocking>(owned));
}

void onServiceVanished(GDBusConnection*, const gchar*, gpointer data) {
    Unlocking& state = **static_cast<std::shared_ptr<Unlocking>*>(data);
    // A prompt of a service that is gone never completes; what libsecret sends now reaches nobody.
    state.gone = true;
    state.result = {UnlockOutcome::ServiceGone,
                    std::string(keyring::kServiceName) + " has no owner on the session bus"};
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
        g_source_attach(state.giveUp.get(), state.run->context.get());
    }
    return G_SOURCE_REMOVE;
}

UnlockResult unlockOn(UnlockRun& run) {
    GMainContext* context = run.context.get();
    const keyring::OpenedService opened = keyring::openService(
        SECRET_SERVICE_LOAD_COLLECTIONS, run.setup.get(), quellmark_prompting_service_get_type());
    if (opened.reach == keyring::Reach::Absent)
        return {UnlockOutcome::ServiceGone, opened.cause};
    if (opened.reach != keyring::Reach::Open)
        return {UnlockOutcome::StayedLocked, opened.cause};
    SecretService* service = opened.service.get();
    std::string failure;
    const glib::ObjectList locked = lockedObjects(service, run.setup.get(), failure);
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

    while (!state->finished && !state->gone && !state->gaveUp)
        g_main_context_iteration(context, TRUE);

    g_bus_unwatch_name(watch);
    g_object_set_data(G_OBJECT(service), kRunKey, nullptr);
    state->giveUp.reset();
    if (state->gaveUp && !state->finished && !state->gone)
        return {UnlockOutcome::StayedLocked, "libsecret did not finish a cancelled unlock"};
    if (!state->finished && !state->gone)
        return {UnlockOutcome::StayedLocked, "withdrawn"};
    return state->result;
}

} // namespace

std::unique_ptr<UnlockRequest> requestKeyringUnlock(std::function<void(UnlockResult)> done,
                                                    std::chrono::milliseconds bound) {
    std::shared_ptr<UnlockRun>& open = openRun();
    if (open && !open->ended && open->promptShown)
        return std::make_unique<Waiter>(open, std::move(done), bound);

    auto run = std::make_shared<UnlockRun>(bound);
    auto request = std::make_unique<Waiter>(run, std::move(done), bound);
    const bool started = startDetached(
        [run] {
            g_main_context_push_thread_default(run->context.get());
            run->result = unlockOn(*run);
            g_main_context_pop_thread_default(run->context.get());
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
    open = run;
    return request;
}

bool keyringPromptOpen() {
    const std::shared_ptr<UnlockRun>& open = openRun();
    return open && !open->ended && open->promptShown;
}

} // namespace quellmark
