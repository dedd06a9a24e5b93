// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways a keyring call runs off the window's thread: waited for within a bound, or started
// and left to tell its own end (the unlock prompt, which waits for the user). The keyring tests
// show both against a real Secret Service; here, what they promise each other: a call given up on
// turns every later one away until it has ended, and a detached call lets the next one through
// by the time it tells its end.
#include "keys/BoundedCall.h"

#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace quellmark;

namespace {

// A work that runs until released; the test's upper limits only keep a broken gate from hanging
// it.
struct Held {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool ended = false;
    bool nextCallLetThrough = false;

    void holdUntilReleased() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
    }
    void release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool waitForEnd() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return ended; });
    }
};

bool quickCall() {
    return runWithin([] {}, [] {}, std::chrono::milliseconds(60000));
}

} // namespace

class BoundedCallTest final : public QObject {
    Q_OBJECT
private slots:
    void callThatOverrunsIsGivenUpOnAtTheBound();
    void detachedCallHoldsTheGateUntilItEnds();
};

void BoundedCallTest::callThatOverrunsIsGivenUpOnAtTheBound() {
    const auto held = std::make_shared<Held>();
    const bool ran = runWithin(
        [held] {
            held->holdUntilReleased();
            const std::lock_guard lock(held->mutex);
            held->ended = true;
            held->changed.notify_all();
        },
        [held] { held->release(); }, std::chrono::milliseconds(200));

    QVERIFY(!ran);
    QVERIFY(held->waitForEnd());
    // The cancelled work ends on its own; only then may the next call start.
    QTRY_VERIFY_WITH_TIMEOUT(quickCall(), 60000);
}

void BoundedCallTest::detachedCallHoldsTheGateUntilItEnds() {
    const auto held = std::make_shared<Held>();
    QVERIFY(startDetached([held] { held->holdUntilReleased(); },
                          [held] {
                              // Told the end: a call made now must not be turned away.
                              const bool through = quickCall();
                              const std::lock_guard lock(held->mutex);
                              held->nextCallLetThrough = through;
                              held->ended = true;
                              held->changed.notify_all();
                          }));
    // While it runs, further calls are turned away at once, not queued behind it.
    QVERIFY(!quickCall());
    QVERIFY(!startDetached([] {}, [] {}));
    held->release();
    QVERIFY(held->waitForEnd());
    QVERIFY(held->nextCallLetThrough);
}

QTEST_MAIN(BoundedCallTest)
#include "tst_bounded_call.moc"
