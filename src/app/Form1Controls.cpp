// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls: container, caption, place, size and look of each, the menu bar and the
// keyboard order.
#include "app/Form1.h"
#include "app/Readability.h"
#include "app/Twips.h"
#include "platform/controls/Descriptions.h"
#include "platform/controls/EnterPresses.h"
#include "platform/controls/FaceButton.h"
#include "platform/controls/Frame.h"
#include "platform/controls/FrameAccessibility.h"
#include "platform/controls/Label.h"
#include "platform/controls/LineEditAccessibility.h"
#include "workspace/SiteEntry.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace quellmark {
namespace {

const QColor kBlueText(0, 0, 255);
const QColor kGreyText(128, 128, 128);
const QColor kLightCyanFace(192, 255, 255);
// The light cyan face is the same on every desktop, so its text is too: dark, whatever the
// desktop's own button text is (white on a dark desktop, which would vanish on the cyan).
const QColor kTextOnLightCyan(0, 0, 0);

// Every text reads at 4.5:1 (WCAG AA); the grey notice, a side remark, at 3:1.
constexpr double kReadable = 4.5;
constexpr double kNoticeReadable = 3.0;
// Colours are chosen by their nominal contrast, but text is drawn anti-aliased: the edges of the
// window's font blend a little into the face. The small serif font's strokes are thinner than a
// pixel at scale 1: apart from a few stray pixels, they get only about four fifths of the way
// from the face to their colour, so its colours are chosen for the blend at three quarters.
constexpr double kEdges = 1.05;
constexpr double kThinStrokeReach = 0.75;

// The layout was drawn for the classic Windows fonts; these have the nearest widths on a Linux
// desktop, so captions fit the places the layout gives them.
void substituteClassicFonts() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")});
}

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    // The classic bitmap font is a little narrower than any scalable one; without this the
    // narrowest captions ("Password:") lose their last character.
    font.setStretch(94);
    return font;
}

QFont smallFont() {
    QFont font(QStringLiteral("MS Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(6.75);
    return font;
}

QFont largeFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    return font;
}

template <typename Widget> Widget* place(Widget* widget, const char* name, QRect twips) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips);
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* box = place(new Frame(caption, parent), name, geometry);
    // A frame in front of others must hide what lies under it.
    box->setAutoFillBackground(true);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* push = place(new QPushButton(caption, parent), name, geometry);
    push->setAutoDefault(false);
    pressOnEnter(push);
    return push;
}

// A button in a face colour of its own (applyColours gives it).
QPushButton* facedButton(QWidget* parent, const char* name, const QString& caption,
                         QRect geometry) {
    auto* push = place(new FaceButton(caption, parent), name, geometry);
    push->setAutoDefault(false);
    pressOnEnter(push);
    return push;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    return place(new Label(text, parent), name, geometry);
}

ListBox* listBox(QWidget* parent, const char* name, QRect geometry) {
    return place(new ListBox(parent), name, geometry);
}

QLineEdit* textBox(QWidget* parent, const char* name, QRect geometry) {
    return place(new QLineEdit(parent), name, geometry);
}

// Only the roles given are the widget's own; the rest still follow the window, so a later change
// of the desktop's palette reaches them.
void setOwnColours(
    QWidget* widget,
    std::initializer_list<std::tuple<QPalette::ColorGroup, QPalette::ColorRole, QColor>> colours) {
    QPalette palette;
    for (const auto& [group, role, colour] : colours)
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    setOwnColours(widget, {{QPalette::All, QPalette::WindowText, colour}});
}

// The password boxes show one '*' per character, whatever the desktop style's own mask is.
class AsteriskPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void centre(QLabel* caption) {
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// A list or box is named after the label beside it, so a screen reader can tell them apart.
void nameForReaders(QWidget* widget, QLabel* caption, const QString& name) {
    widget->setAccessibleName(name);
    if (caption)
        caption->setBuddy(widget);
}

} // namespace

void Form1::createControls() {
    substituteClassicFonts();
    installFrameAccessibility();
    installLineEditAccessibility();
    setFont(windowFont());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twipsToPixels(10635), twipsToPixels(6600));
    setCentralWidget(client);

    // Exchange workspace, catalogue side.
    Frame6 =
        frame(client, "Frame6", QStringLiteral("Master list:"), twipsRect(120, 240, 4455, 5895));
    Command10 = facedButton(Frame6, "Command10", QStringLiteral("Earn Cash!"),
                            twipsRect(240, 240, 855, 255));
    List1 = listBox(Frame6, "List1", twipsRect(240, 600, 3975, 4740));
    Command1 =
        button(Frame6, "Command1", QStringLiteral("Add -->"), twipsRect(3240, 5420, 975, 255));
    Command2 = button(Frame6, "Command2", QStringLiteral("Join"), twipsRect(3240, 240, 975, 255));

    // Exchange workspace, bundle side.
    Frame7 = frame(client, "Frame7", QStringLiteral("Bundle:"), twipsRect(5040, 240, 5295, 5895));
    List3 = listBox(Frame7, "List3", twipsRect(240, 5160, 4815, 645));
    List2 = listBox(Frame7, "List2", twipsRect(240, 1680, 4815, 1035));
    Text1 = textBox(Frame7, "Text1", twipsRect(240, 3000, 1575, 285));
    Text2 = textBox(Frame7, "Text2", twipsRect(2280, 3000, 1575, 285));
    Command3 = button(Frame7, "Command3", QStringLiteral("Add"), twipsRect(4320, 3000, 735, 255));
    Frame8 = frame(Frame7, "Frame8", QString(), twipsRect(240, 4200, 4815, 855));
    Command4 =
        button(Frame8, "Command4", QStringLiteral("Open bundle"), twipsRect(360, 360, 1215, 255));
    Command5 =
        button(Frame8, "Command5", QStringLiteral("Save bundle"), twipsRect(1800, 360, 1215, 255));
    Command6 =
        button(Frame8, "Command6", QStringLiteral("Clear bundle"), twipsRect(3360, 360, 1215, 255));
    Command7 = button(Frame7, "Command7", QStringLiteral("c"), twipsRect(1920, 3000, 255, 225));
    Command8 = button(Frame7, "Command8", QStringLiteral("c"), twipsRect(3960, 3000, 255, 225));
    Command9 = button(Frame7, "Command9", QStringLiteral("Delete entry"),
                      twipsRect(3840, 1470, 1215, 195));

    // The disclaimer frame.
    Frame3 = frame(client, "Frame3", QString(), twipsRect(600, 0, 3975, 2055));
    Command29 =
        button(Frame3, "Command29", QStringLiteral("Hide"), twipsRect(3360, 1800, 495, 195));
    Text3 = place(new QPlainTextEdit(Frame3), "Text3", twipsRect(120, 240, 3615, 1455));
    Text3->setPlainText(QStringLiteral(
        "DISCLAIMER: Use of Quellmark is entirely at your own risk. I, Kestrivane, "
        "will not be held responsible for any consequences arising out of its use, "
        "known or unknown, both now and in the future. PLEASE, when using traffic "
        "exchange sites, always make sure your anti-virus software is up to date, as "
        "sometimes viruses and trojans can be picked up.\r\n"));
    Text3->setReadOnly(true);
    Text3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text3->setEnabled(false);
    // The disclaimer fits its box; a scroll bar would only take room from it.
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The cash workspace.
    Frame1 =
        frame(client, "Frame1", QStringLiteral("Earn Cash:"), twipsRect(1800, 240, 6015, 4095));
    List5 = listBox(Frame1, "List5", twipsRect(600, 3120, 4815, 255));
    Frame2 = frame(Frame1, "Frame2", QString(), twipsRect(600, 3240, 4815, 615));
    Command18 =
        button(Frame2, "Command18", QStringLiteral("Clear"), twipsRect(3360, 240, 1215, 255));
    Command17 =
        button(Frame2, "Command17", QStringLiteral("Save"), twipsRect(1800, 240, 1215, 255));
    Command16 = button(Frame2, "Command16", QStringLiteral("Open"), twipsRect(360, 240, 1215, 255));
    Command15 = button(Frame1, "Command15", QStringLiteral("Delete entry"),
                       twipsRect(4200, 1005, 1215, 195));
    Command14 = button(Frame1, "Command14", QStringLiteral("c"), twipsRect(4320, 2520, 255, 225));
    Command13 = button(Frame1, "Command13", QStringLiteral("c"), twipsRect(2280, 2520, 255, 225));
    Command12 = button(Frame1, "Command12", QStringLiteral("Add"), twipsRect(4680, 2520, 735, 255));
    Text5 = textBox(Frame1, "Text5", twipsRect(2640, 2520, 1575, 285));
    Text4 = textBox(Frame1, "Text4", twipsRect(600, 2520, 1575, 285));
    List4 = listBox(Frame1, "List4", twipsRect(600, 1200, 4815, 1035));
    Command11 =
        facedButton(Frame1, "Command11", QStringLiteral("Hide"), twipsRect(5280, 120, 615, 220));

    // Captions, each on the frame it describes; all lie beneath the controls they name (below).
    const struct {
        QLabel** member;
        QWidget* parent;
        const char* name;
        QString text;
        QRect geometry;
    } captions[] = {
        {&Label1, Frame6, "Label1",
         QStringLiteral("Highlight list entry and click 'Add' button to add to bundle:"),
         twipsRect(1200, 5350, 1815, 375)},
        {&Label2, Frame6, "Label2",
         QStringLiteral("Highlight entry and click 'Join' button to load in default browser:"),
         twipsRect(1200, 200, 1935, 310)},
        {&Label3, Frame7, "Label3",
         QStringLiteral("Create a 'bundle' of five traffic exchange sites. Add a username "
                        "and password to each.Then save the bundle for use whenever you "
                        "want."),
         twipsRect(600, 600, 4095, 615)},
        {&Label4, Frame7, "Label4", QStringLiteral("Username:"), twipsRect(240, 2760, 855, 255)},
        {&Label5, Frame7, "Label5", QStringLiteral("Password:"), twipsRect(2280, 2760, 735, 255)},
        {&Label6, Frame7, "Label6", QStringLiteral("Double click entry to load in browser:"),
         twipsRect(240, 1440, 3375, 255)},
        {&Label7, Frame7, "Label7",
         QStringLiteral("Highlight entry first then click 'Add' to add username and "
                        "password details."),
         twipsRect(360, 3360, 4575, 255)},
        {&Label8, Frame7, "Label8", QStringLiteral("Highlight entry first!"),
         twipsRect(3840, 1300, 1215, 165)},
        {&Label22, client, "Label22",
         QStringLiteral("Saved bundles are protected: only your own user account can "
                        "open them."),
         twipsRect(2160, 6240, 6255, 210)},
        {&Label14, Frame1, "Label14", QStringLiteral("Highlight entry first!"),
         twipsRect(4200, 840, 1215, 165)},
        {&Label13, Frame1, "Label13", QStringLiteral("Double click entry to load in browser:"),
         twipsRect(600, 975, 3375, 255)},
        {&Label12, Frame1, "Label12",
         QStringLiteral("Highlight entry first then click 'Add' to add username and "
                        "password details."),
         twipsRect(720, 2880, 4575, 255)},
        {&Label11, Frame1, "Label11", QStringLiteral("Password:"), twipsRect(2640, 2280, 735, 255)},
        {&Label10, Frame1, "Label10", QStringLiteral("Username:"), twipsRect(600, 2280, 855, 255)},
        {&Label9, Frame1, "Label9",
         QStringLiteral("Why not join these 'Paid To Click' sites? Turbo charging your "
                        "efforts on a daily basis WILL add up to a fair bit of money at "
                        "the end of each month!"),
         twipsRect(840, 360, 4335, 375)},
    };
    for (const auto& caption : captions)
        *caption.member = label(caption.parent, caption.name, caption.text, caption.geometry);

    // Stacking: the cash workspace in front of everything, the disclaimer in front of the two
    // exchange frames.
    Frame3->raise();
    Frame1->raise();
    // A label that reaches a pixel or two into the box or list beside it lies beneath it, so a
    // click on the top row of List2 or List4, or on the top edge of a box, reaches that control.
    for (QLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
                            Label10, Label11, Label12, Label13, Label14, Label22})
        caption->lower();
    // The referral lists are read by the lookup alone and never shown, so a screen reader is
    // not told of them either.
    for (ListBox* referrals : {List3, List5}) {
        referrals->setVisible(false);
        neverShownToReaders(referrals);
    }

    // Looks.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             Command15, Label14, Label12, Label9, Command29, Text3, Command10, Label1, Label2,
             Label7, Label8, Label22, Command9})
        widget->setFont(smallFont());
    for (QLabel* caption : {Label13, Label6})
        caption->setFont(largeFont());
    for (QLabel* caption : {Label14, Label12, Label9, Label1, Label2, Label7, Label8, Label22})
        centre(caption);
    applyColours();

    auto* asterisks = new AsteriskPasswordStyle;
    asterisks->setParent(this);
    for (QLineEdit* box : {Text2, Text5}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyle(asterisks);
    }
    for (ListBox* list : {List1, List2, List4}) {
        list->setDisplayFormatter(&maskedForDisplay);
        list->setSpokenFormatter(&spokenForReaders);
    }

    nameForReaders(List1, nullptr, QStringLiteral("Master list"));
    nameForReaders(List2, Label6, QStringLiteral("Bundle"));
    nameForReaders(List4, Label13, QStringLiteral("Earn Cash sites"));
    nameForReaders(Text1, Label4, QStringLiteral("Username:"));
    nameForReaders(Text2, Label5, QStringLiteral("Password:"));
    nameForReaders(Text4, Label10, QStringLiteral("Username:"));
    nameForReaders(Text5, Label11, QStringLiteral("Password:"));
    Text3->setAccessibleName(QStringLiteral("Disclaimer"));
    Command7->setAccessibleName(QStringLiteral("Copy username"));
    Command8->setAccessibleName(QStringLiteral("Copy password"));
    Command13->setAccessibleName(QStringLiteral("Copy username"));
    Command14->setAccessibleName(QStringLiteral("Copy password"));

    // The hints on screen are read with the controls they are about.
    const std::pair<QWidget*, QLabel*> hints[] = {
        {Command1, Label1}, {Command2, Label2}, {Frame7, Label3},     {List2, Label6},
        {Command3, Label7}, {Command9, Label8}, {Command5, Label22},  {Command17, Label22},
        {Frame1, Label9},   {List4, Label13},   {Command12, Label12}, {Command15, Label14}};
    for (const auto& [control, hint] : hints)
        describeWith(control, hint->text());
    // The disclaimer's box cannot take the focus (it stays disabled, as the layout has it); the
    // panel's one button, which takes the focus when the panel shows, reads it out.
    Frame3->setAccessibleName(QStringLiteral("Disclaimer"));
    describeWith(Command29, Text3->toPlainText().trimmed());
    // What Add -->, Delete entry and Clear did is told by the window's notice.
    makeNotice(this);
}

void Form1::applyColours() {
    // The layout's blue and grey stay where they read on the desktop's window colour; on a dark
    // desktop they become a lighter shade of themselves rather than forcing a light window on it.
    const QPalette window = palette();
    const QColor face = window.color(QPalette::Window);
    for (QLabel* caption : {Label6, Label13})
        setTextColour(caption, readableAgainst(kBlueText, face, kReadable * kEdges));
    for (QLabel* caption : {Label7, Label12, Label22})
        setTextColour(caption, readableAgainst(kBlueText, face, kReadable, kThinStrokeReach));
    setTextColour(Label9, readableAgainst(kGreyText, face, kNoticeReadable, kThinStrokeReach));

    for (QPushButton* push : {Command10, Command11})
        setOwnColours(push, {{QPalette::All, QPalette::Button, kLightCyanFace},
                             {QPalette::All, QPalette::ButtonText, kTextOnLightCyan}});

    // The disclaimer stays disabled and greyed, in a grey that can still be read.
    const QColor greyed = window.color(QPalette::Disabled, QPalette::Text);
    const QColor greyedGround = window.color(QPalette::Disabled, QPalette::Base);
    setOwnColours(Text3, {{QPalette::Disabled, QPalette::Text,
                           readableAgainst(greyed, greyedGround, kReadable, kThinStrokeReach)}});

    // A selected row keeps the desktop's selection colour where its text reads on it, and a
    // deeper or paler shade of it where not.
    for (ListBox* list : {List1, List2, List4}) {
        QPalette rows;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            rows.setColor(group, QPalette::Highlight,
                          readableAgainst(window.color(group, QPalette::Highlight),
                                          window.color(group, QPalette::HighlightedText),
                                          kReadable * kEdges));
        list->setPalette(rows);
    }
}

void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The desktop switched between light and dark while the program runs.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    mnuHelp = bar->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuLoadHelp = mnuHelp->addAction(QStringLiteral("Load Help"));
    mnuLoadHelp->setObjectName(QStringLiteral("mnuLoadHelp"));
    // Choosing the title itself runs the command: it is an action on the bar, not a menu.
    mnuDisclaimer = bar->addAction(QStringLiteral("Disclaimer"));
    mnuDisclaimer->setObjectName(QStringLiteral("mnuDisclaimer"));
    mnuExit = bar->addMenu(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuQuit = mnuExit->addAction(QStringLiteral("Quit"));
    mnuQuit->setObjectName(QStringLiteral("mnuQuit"));
    // An open menu is read aloud with the title that opened it.
    for (QMenu* menu : {mnuHelp, mnuExit})
        menu->setAccessibleName(menu->title());

    // F10 does what Alt does, as in other desktop programs, since the menus have no access keys
    // to open them by: the bar takes the keyboard, the arrows move along it and into the menus,
    // Enter chooses, Escape gives the focus back. Qt's bar enters that mode only from Alt, so the
    // shortcut hands the window the Alt that the bar watches for: a lone Alt pressed and let go.
    // (An Alt key event reads as holding Alt once the key is down: it is made without it.)
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QKeyEvent altDown(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &altDown);
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &altUp);
    });
}

void Form1::setTabOrder() {
    // The keyboard order of the layout; frames and labels take no focus.
    const std::vector<std::pair<int, QWidget*>> order = {
        {1, Command9},   {2, Command8},   {3, Command7},   {5, Command6},   {6, Command5},
        {7, Command4},   {8, Command3},   {9, Text2},      {10, Text1},     {11, List2},
        {19, Command2},  {20, Command1},  {21, List1},     {26, Command29}, {28, List3},
        {29, Command10}, {31, Command11}, {33, List4},     {34, Text4},     {35, Text5},
        {36, Command12}, {37, Command13}, {38, Command14}, {42, Command15}, {46, Command16},
        {47, Command17}, {48, Command18}, {49, List5}};
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
    Text3->setFocusPolicy(Qt::NoFocus);
}

} // namespace quellmark
