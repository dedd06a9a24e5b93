// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace quellmark {

struct FileDialogRequest {
    QString filter; // in Qt's form, "Name (*.ext)"
    QString initialFolder;
    QString initialFileName; // the last name confirmed, offered again
};

// The system's open and save dialogs. An empty optional means the user cancelled.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual std::optional<QString> getOpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> getSaveFileName(const FileDialogRequest& request) = 0;
};

// Accepts the name of a file that does not exist in the open dialog, asks nothing before a save
// replaces a file, and adds no extension to a typed name.
class QtFileDialogService final : public FileDialogService {
public:
    explicit QtFileDialogService(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }
    std::optional<QString> getOpenFileName(const FileDialogRequest& request) override;
    std::optional<QString> getSaveFileName(const FileDialogRequest& request) override;

private:
    std::optional<QString> run(const FileDialogRequest& request, bool save);
    QWidget* m_parent;
};

} // namespace quellmark
