// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text/LineSpans.h"

#include <QString>

namespace quellmark {

// The data files, as the build names them, in the order Form_Load fills List1, List3, List4 and
// List5 from them.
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

// One data file as the window loads it.
struct LoadedDataFile {
    LineBlock lines;
    // Set when the user's own copy was there but could not be read, or only in part: the message
    // that tells them which file and what to do. Empty otherwise, also when the file beside the
    // program is missing, which leaves its list empty without a word.
    QString problem;
};

// The data file `name`: the user's own copy in `ownFolder` when they have put one there (an
// installed program's folder is not theirs to change, and a package upgrade replaces what lies
// in it), file by file; otherwise the one in `programFolder`, which ends in its separator. Both
// are read by the same rules. A copy of the user's that cannot be read is told, and its list stays
// as far as it could be read: silently showing the shipped list instead would hide that the
// user's own is not in use.
LoadedDataFile loadDataFile(const QString& programFolder, const QString& ownFolder,
                            const char* name, qsizetype maxLines);

} // namespace quellmark
