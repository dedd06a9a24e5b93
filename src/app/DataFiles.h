#pragma once

#include "platform/text/LineSpans.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

namespace quellmark {

// The data files beside the program, as the build names them, in the order Form_Load fills List1,
// List3, List4 and List5 from them.
inline constexpr const char* kExchangeCatalogueFile = QUELLMARK_EXCHANGE_CATALOGUE_FILE;
inline constexpr const char* kExchangeReferralsFile = QUELLMARK_EXCHANGE_REFERRALS_FILE;
inline constexpr const char* kCashCatalogueFile = QUELLMARK_CASH_CATALOGUE_FILE;
inline constexpr const char* kCashReferralsFile = QUELLMARK_CASH_REFERRALS_FILE;
inline constexpr const char* kDataFiles[] = {kExchangeCatalogueFile, kExchangeReferralsFile,
                                             kCashCatalogueFile, kCashReferralsFile};

// A data file's lines, exactly as read and at most `maxLines` of them. A file that cannot be
// opened gives none; one that fails in mid-read keeps the lines read before. Nothing is reported
// either way.
LineBlock readDataFile(const QString& path, qsizetype maxLines);

// Reads data files on a second thread while the caller goes on: the window's controls are built
// in the time its lists' files take to read. Whoever asks for the lines first helps to read the
// files not yet started, so neither thread waits on a file the other could read.
class DataFileBatch final {
public:
    DataFileBatch(QStringList paths, qsizetype maxLines);
    ~DataFileBatch();
    DataFileBatch(const DataFileBatch&) = delete;
    DataFileBatch& operator=(const DataFileBatch&) = delete;

    // Every file's lines, in the order the paths were given. Call once.
    std::vector<LineBlock> take();

private:
    void readUnstarted();

    const QStringList m_paths;
    const qsizetype m_maxLines;
    std::vector<LineBlock> m_blocks;
    std::atomic<qsizetype> m_next{0};
    std::thread m_helper;
};

} // namespace quellmark
