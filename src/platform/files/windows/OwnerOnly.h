// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <windows.h>

namespace quellmark {

// What Windows calls "mode 0600": a protected access list (nothing inherited from the folder) that
// grants the user who runs the program, and nobody else, full access. Given to a file or folder
// when it is created, so there is no moment in which others may open it.
class OwnerOnlySecurity final {
public:
    OwnerOnlySecurity();
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // Null when the user's identity or the list could not be had: nothing may then be created.
    SECURITY_ATTRIBUTES* attributes() { return m_descriptor ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Whether the file behind `file` is owned by the user who runs the program.
bool isOwnedByUser(HANDLE file);

// The system's own words for a Win32 error code.
QString windowsErrorText(DWORD error);

// Closes a Win32 file handle on every way out.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

inline UniqueHandle adoptHandle(HANDLE handle) {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

} // namespace quellmark
