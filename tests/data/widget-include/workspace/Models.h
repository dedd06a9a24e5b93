// Models and plain strings: what every layer may use.
#pragma once

#include "platform/models/EntryList.h"

#include <QItemSelectionModel>
#include <QString>
#include <functional>
