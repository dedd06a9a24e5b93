// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace quellmark {

// A frame drawn the same on every desktop: an etched border whose top line runs through the
// middle of the caption, broken where the caption stands. Desktop styles put the caption above a
// border some way down instead, which lands on whatever the layout placed just below the top.
class Frame final : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(const QString& caption, QWidget* parent = nullptr);

    // The first row of the top border: half the caption's height below the frame's top, also
    // when the caption is empty, so every frame's border sits alike.
    int borderTop() const;
    // Where the caption and the bit of background around it stand; empty without a caption.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quellmark
