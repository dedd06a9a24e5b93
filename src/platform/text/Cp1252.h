// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quellmark {

// Every byte the program reads or writes (data files, bundle text) is Windows-1252, so files made
// on Windows open unchanged. The five bytes that code page leaves undefined map to the C1 control
// characters of the same value, as Windows itself maps them, so every byte survives a round trip.
QString decodeCp1252(QByteArrayView bytes);

// Empty optional when the text holds a character that Windows-1252 cannot store: writing a
// substitute such as '?' would silently change a password.
std::optional<QByteArray> encodeCp1252(QStringView text);

} // namespace quellmark
