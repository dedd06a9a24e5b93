// A dialog of its own instead of the file dialog seam.
#include <QtWidgets/QFileDialog>
