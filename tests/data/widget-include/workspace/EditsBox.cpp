// A handler that reads the box instead of the text it is given.
#include "workspace/Models.h"

#include <QLineEdit>
#include <QString>
