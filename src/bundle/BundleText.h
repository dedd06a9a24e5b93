// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/SecretBytes.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace quellmark {

class TextComponent;

struct EncodedBundleText {
    // An entry holds a character that Windows-1252 cannot store; nothing was encoded.
    bool unrepresentable = false;
    // Empty when unrepresentable, or when no secure memory was to be had.
    std::optional<SecretBytes> text;
};

// A bundle's text: every entry exactly as it stands in the list, each followed by CR LF, in
// Windows-1252.
EncodedBundleText encodeBundleText(const QStringList& entries);

inline constexpr int kBundleReadLimit = 30000;

struct BundleLines {
    QStringList entries;
    bool limitReached = false; // stopped once more than kBundleReadLimit entries were read
};

// Splits the text by the Line Input rule, hands every line to the component with CR LF and mode
// 0, and keeps each result that is not empty. Reading stops as soon as more than
// kBundleReadLimit entries are held, so at most kBundleReadLimit + 1 are kept and the rest is
// never read. The text stays where it is: no line of it is copied outside secure memory but the
// decoded string handed to the component, which is wiped once the component is done with it.
BundleLines readBundleLines(QByteArrayView text, TextComponent& component);

} // namespace quellmark
