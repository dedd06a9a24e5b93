// The window binds the widgets to the models.
#include "platform/controls/ListBox.h"

#include <QLineEdit>
#include <QMainWindow>
