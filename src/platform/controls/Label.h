// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace quellmark {

// A label drawn the same on every desktop: on its own background, so nothing behind it shows
// through its text; the text wrapped at word boundaries, starting at the top edge whatever the
// vertical alignment asked for (only the horizontal one counts), and cut off at the bottom edge.
class Label final : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quellmark
