// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace quellmark {

// A command button whose face is its palette's button colour, flat, on every desktop. Desktop
// styles shade a face into a gradient of their own making, so a face colour that the layout fixes
// would come out as some other colour; this one draws its border, face, caption and focus itself.
class FaceButton final : public QPushButton {
    Q_OBJECT
public:
    explicit FaceButton(const QString& caption, QWidget* parent = nullptr);

    // The flat part of the face: inside the border and its bevel.
    QRect faceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quellmark
