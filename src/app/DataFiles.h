#pragma once

#include <QString>

namespace quellmark {

class ListBox;

// Appends every line of a data file to the list, in file order and exactly as read, until the
// list is full. A file that cannot be opened adds nothing; one that fails in mid-read keeps the
// lines read before. Nothing is reported either way.
void loadDataFile(const QString& path, ListBox& list);

} // namespace quellmark
