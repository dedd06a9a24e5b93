#include "bundle/ProtectedBundleReader.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace quellmark {
namespace {

// The first piece is small, so the reader can start at once; later pieces are larger, so the
// second thread takes the lock and wakes the reader seldom. Both are whole 64-byte blocks.
constexpr std::size_t kFirstPiece = 16 * 1024;
constexpr std::size_t kLargestPiece = 256 * 1024;

} // namespace

ProtectedBundleReader::ProtectedBundleReader(SecretBytes file, std::size_t fileSize,
                                             BundleOpener opener, ReadAt readAt)
    : m_file(std::move(file))
    , m_fileSize(fileSize)
    , m_opener(std::move(opener))
    , m_readAt(std::move(readAt)) {}

std::unique_ptr<ProtectedBundleReader> ProtectedBundleReader::start(SecretBytes file,
                                                                    std::size_t fileSize,
                                                                    BundleOpener opener,
                                                                    ReadAt readAt) {
    if (!file.isValid() || file.size() <= fileSize ||
        opener.textSize() + kProtectedHeaderBytes + kProtectedTagBytes != fileSize)
        return nullptr;
    std::unique_ptr<ProtectedBundleReader> reader(
        new ProtectedBundleReader(std::move(file), fileSize, std::move(opener), std::move(readAt)));
    if (!reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    try {
        reader->m_worker = std::thread([raw = reader.get()] { raw->turnBack(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return reader;
}

ProtectedBundleReader::~ProtectedBundleReader() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    if (m_worker.joinable())
        m_worker.join();
}

void ProtectedBundleReader::publish(std::size_t ready, Outcome outcome) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = ready;
        m_outcome = outcome;
    }
    m_changed.notify_all();
}

void ProtectedBundleReader::turnBack() {
    unsigned char* const file = m_file.data();
    const std::size_t textEnd = kProtectedHeaderBytes + m_opener.textSize();
    std::size_t have = kProtectedHeaderBytes; // read so far, the header included
    std::size_t opened = kProtectedHeaderBytes;
    std::size_t piece = kFirstPiece;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        // One byte past the size fstat() gave shows a file that grew while it was read.
        const qint64 got = m_readAt(file + have, have, std::min(piece, m_fileSize + 1 - have));
        if (got < 0 || have + std::size_t(got) > m_fileSize) {
            publish(opened - kProtectedHeaderBytes, Outcome::Refused);
            return;
        }
        if (got == 0)
            break;
        have += std::size_t(got);
        std::size_t end = std::min(have, textEnd);
        if (end < textEnd)
            end = opened + (end - opened) / 64 * 64;
        if (end > opened) {
            m_opener.open(file + opened, end - opened);
            opened = end;
            publish(opened - kProtectedHeaderBytes, Outcome::Pending);
        }
        piece = std::min(piece * 2, kLargestPiece);
    }
    // A file that shrank while it was read lacks its tag, or part of it.
    const bool genuine = have == m_fileSize && m_opener.finish(file + textEnd);
    publish(opened - kProtectedHeaderBytes, genuine ? Outcome::Genuine : Outcome::Refused);
}

qint64 ProtectedBundleReader::readData(char* data, qint64 maxSize) {
    std::size_t ready = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready > m_taken || m_outcome != Outcome::Pending; });
        if (m_outcome == Outcome::Refused)
            return -1;
        ready = m_ready;
    }
    // Below m_ready the text is final: the second thread no longer writes there.
    const std::size_t count = std::min(ready - m_taken, std::size_t(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, m_file.data() + kProtectedHeaderBytes + m_taken, count);
    m_taken += count;
    return qint64(count);
}

qint64 ProtectedBundleReader::writeData(const char*, qint64) {
    return -1;
}

bool ProtectedBundleReader::genuine() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_outcome != Outcome::Pending; });
    return m_outcome == Outcome::Genuine;
}

} // namespace quellmark
