#pragma once

#include "bundle/SecretBytes.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace quellmark {

class LineInput;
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
    bool readFailed = false;   // the device failed; the entries read before it stand
};

// Reads by the Line Input rule, hands every line to the component with CR LF and mode 0, and
// keeps each result that is not empty. Reading stops as soon as more than kBundleReadLimit
// entries are held, so at most kBundleReadLimit + 1 are kept and the rest is never read.
BundleLines readBundleLines(LineInput& input, TextComponent& component);

} // namespace quellmark
