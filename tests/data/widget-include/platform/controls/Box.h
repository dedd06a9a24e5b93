// The ground layer holds the controls: widgets are its own.
#pragma once

#include <QLineEdit>
