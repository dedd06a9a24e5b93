#pragma once

#include "bundle/BundleProtection.h"
#include "bundle/SecretBytes.h"

#include <QIODevice>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quellmark {

// The text of a protected bundle file as a device to read lines from, turned back on a second
// thread while the lines are read: opening a large bundle then costs little more than reading the
// same text unprotected.
//
// The text is read from secure memory before the file has proved genuine, so what is read must
// not be kept until genuine() says so. The reader sees the end of the text only once the whole
// file has proved genuine, and a read error as soon as it has not.
class ProtectedBundleReader final : public QIODevice {
public:
    // Reads up to `most` bytes of the file from `offset` into `into`: the count, 0 at the end of
    // the file, or -1 on failure. Called on the second thread only.
    using ReadAt = std::function<qint64(unsigned char* into, std::size_t offset, std::size_t most)>;

    // `file` has room for the file and one byte more, and holds its header; `opener` was begun
    // from that header. The rest is read with `readAt`.
    static std::unique_ptr<ProtectedBundleReader> start(SecretBytes file, std::size_t fileSize,
                                                        BundleOpener opener, ReadAt readAt);
    ~ProtectedBundleReader() override;

    // Whether the whole file, read to its end whether or not its lines were, turned back and
    // proved genuine. Waits for the second thread.
    bool genuine();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    enum class Outcome { Pending, Genuine, Refused };

    ProtectedBundleReader(SecretBytes file, std::size_t fileSize, BundleOpener opener,
                          ReadAt readAt);
    void turnBack();
    void publish(std::size_t ready, Outcome outcome);

    SecretBytes m_file;
    const std::size_t m_fileSize;
    BundleOpener m_opener;
    ReadAt m_readAt;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Text bytes turned back so far; the second thread writes only past them.
    std::size_t m_ready = 0;
    Outcome m_outcome = Outcome::Pending;
    bool m_stop = false;
    // Text bytes handed to the reader; the reading thread's alone.
    std::size_t m_taken = 0;

    std::thread m_worker;
};

} // namespace quellmark
