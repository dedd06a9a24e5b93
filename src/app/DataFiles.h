// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text/LineSpans.h"

#include <QString>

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

} // namespace quellmark
