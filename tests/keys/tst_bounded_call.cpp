// SPDX-License-Identifier: GPL-3.0-or-later
// The wait for a keyring call that may ask the user: bound until the user is asked, and no longer.
// The keyring tests show the other half against a real prompt (an answer given after the bound
// still counts); here, a call that never asks the user is given up on.
#include "keys/BoundedCall.h"

#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace quellmark;

class BoundedCallTest final : public QObject {
    Q_OBJECT
private slots:
    void callThatNeverAsksIsGivenUpOnAtTheBound();
};

void BoundedCallTest::callThatNeverAsksIsGivenUpOnAtTheBound() {
    // The work waits for its cancel, so only the bound can end the wait; the upper limit only
    // keeps a broken bound from hanging the test.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool cancelled = false;
        bool ended = false;
    };
    const auto shared = std::make_shared<Shared>();
    const bool ran = runUntilUserAsked(
        [shared](const std::function<void()>&) {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait_for(lock, std::chrono::seconds(60),
                                     [&] { return shared->cancelled; });
            shared->ended = true;
            shared->changed.notify_all();
        },
        [shared] {
            const std::lock_guard lock(shared->mutex);
            shared->cancelled = true;
            shared->changed.notify_all();
        },
        std::chrono::milliseconds(200));

    QVERIFY(!ran);
    std::unique_lock lock(shared->mutex);
    QVERIFY(shared->cancelled);
    // The cancelled work ends on its own; only then may the next call start.
    QVERIFY(
        shared->changed.wait_for(lock, std::chrono::seconds(60), [&] { return shared->ended; }));
    lock.unlock();
    QTRY_VERIFY_WITH_TIMEOUT(runUntilUserAsked([](const std::function<void()>&) {}, [] {},
                                               std::chrono::milliseconds(60000)),
                             60000);
}

QTEST_MAIN(BoundedCallTest)
#include "tst_bounded_call.moc"
