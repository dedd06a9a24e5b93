// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClipboard.h"

#include "support/ProbeClient.h"

#include <windows.h>

namespace quellmark::testing {
namespace {

QByteArray bytesOf(HANDLE data) {
    if (!data)
        return {};
    const SIZE_T size = GlobalSize(data);
    const void* locked = GlobalLock(data);
    if (!locked)
        return {};
    const QByteArray bytes(static_cast<const char*>(locked), qsizetype(size));
    GlobalUnlock(data);
    return bytes;
}

} // namespace

std::optional<ClipboardContents> readSystemClipboard() {
    // The program that owns the clipboard opens it too, for a moment, while it renders or
    // empties it.
    if (!waitUntil([] { return OpenClipboard(nullptr) != 0; }))
        return std::nullopt;
    ClipboardContents contents;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        wchar_t name[256];
        const int length = GetClipboardFormatNameW(format, name, int(std::size(name)));
        if (length <= 0) {
            contents.formats << QStringLiteral("#%1").arg(format);
            continue;
        }
        const QString registered = QString::fromWCharArray(name, length);
        contents.formats << registered;
        contents.registered.insert(registered, bytesOf(GetClipboardData(format)));
    }
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        const QByteArray text = bytesOf(GetClipboardData(CF_UNICODETEXT));
        // UTF-16 up to its terminating zero, and never past the memory that holds it.
        const auto* units = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype end = 0;
        while (end < text.size() / 2 && units[end] != 0)
            ++end;
        contents.text = QString::fromUtf16(units, end);
    }
    CloseClipboard();
    return contents;
}

} // namespace quellmark::testing
