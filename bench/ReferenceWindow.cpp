// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>

namespace {

// As many of each kind as the program's window holds.
constexpr int kFrames = 6;
// Lists and line edits index the frames directly, so neither count may exceed kFrames; with five
// lists the last frame stays free for the text box.
constexpr int kLists = 5;
constexpr int kButtons = 19;
constexpr int kLabels = 15;
constexpr int kLineEdits = 4;

} // namespace

ReferenceWindow::ReferenceWindow() {
    setWindowTitle(QStringLiteral("Reference"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Load help"));
    menuBar()->addAction(QStringLiteral("Disclaimer"));
    menuBar()->addMenu(QStringLiteral("Exit"))->addAction(QStringLiteral("Quit"));

    auto* client = new QWidget(this);
    client->setFixedSize(709, 440);
    setCentralWidget(client);
    QWidget* frames[kFrames];
    for (int i = 0; i < kFrames; ++i) {
        frames[i] = new QGroupBox(QStringLiteral("Frame %1").arg(i), client);
        // Three columns by two rows: frame 4 falls in column 1, row 1, at (240, 228), and frame 5
        // ends at (696, 432), inside the client area.
        frames[i]->setGeometry(8 + (i % 3) * 232, 16 + (i / 3) * 212, 224, 204);
    }
    for (int i = 0; i < kLists; ++i) {
        auto* list = new QListView(frames[i]);
        // A view does not own its model, so the list is made the model's parent and deletes it.
        list->setModel(new QStringListModel(list));
        list->setUniformItemSizes(true);
        list->setGeometry(8, 40, 200, 90);
    }
    // Dealt round the frames in turn, one column further each round: button 18 is back in frame 0
    // at x = 164.
    for (int i = 0; i < kButtons; ++i)
        (new QPushButton(QStringLiteral("Button %1").arg(i), frames[i % kFrames]))
            ->setGeometry(8 + (i / kFrames) * 52, 136, 50, 17);
    for (int i = 0; i < kLabels; ++i)
        (new QLabel(QStringLiteral("Label %1").arg(i), frames[i % kFrames]))
            ->setGeometry(8 + (i / kFrames) * 70, 18, 66, 17);
    // One each in the first four frames, below the buttons, which end at y = 153.
    for (int i = 0; i < kLineEdits; ++i)
        (new QLineEdit(frames[i]))->setGeometry(8, 160, 105, 19);
    auto* text = new QPlainTextEdit(frames[kFrames - 1]);
    text->setPlainText(QStringLiteral("A disclaimer of a few lines."));
    text->setGeometry(8, 40, 200, 90);
    text->setEnabled(false);
}
