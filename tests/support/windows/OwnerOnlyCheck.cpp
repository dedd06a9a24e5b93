// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OwnerOnlyCheck.h"

#include "support/windows/WindowsHost.h"

#include <QDir>
#include <aclapi.h>
#include <memory>
#include <sddl.h>
#include <vector>
#include <windows.h>

namespace quellmark::testing {
namespace {

// Judges whether a path's owner and access list leave it to the current user alone. ownerOnlyFault
// asks Windows for both, compares their SIDs with the one userSid takes from the process token,
// and returns the first fault in words, or an empty string when it finds none. An entry that
// allows someone else ends the walk at once, but whether the user has full access is known only
// after the last entry.
struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// Windows allocates the text, so it is copied into a QString before being freed.
QString sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return QStringLiteral("<unreadable SID>");
    const QString words = QString::fromWCharArray(text);
    LocalFree(text);
    return words;
}

// An empty result means the token could not be opened or read.
std::vector<unsigned char> userSid() {
    HANDLE token = nullptr;
    std::vector<unsigned char> user;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return user;
    DWORD length = 0;
    // With no buffer this call only reports the length needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &length);
    std::vector<unsigned char> buffer(length);
    if (length > 0 && GetTokenInformation(token, TokenUser, buffer.data(), length, &length)) {
        const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
        // Copies the SID itself, because the pointer leads into the local buffer.
        user.assign(static_cast<unsigned char*>(sid),
                    static_cast<unsigned char*>(sid) + GetLengthSid(sid));
    }
    CloseHandle(token);
    return user;
}

} // namespace

QString ownerOnlyFault(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetNamedSecurityInfoW(
        native.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &owner, nullptr, &list, nullptr, &descriptor);
    if (error != ERROR_SUCCESS)
        return QStringLiteral("its access list cannot be read (error %1)").arg(error);
    // owner and list point into this descriptor, so it must live until the last use of either.
    const std::unique_ptr<void, LocalFreer> freed(descriptor);
    std::vector<unsigned char> user = userSid();
    if (user.empty())
        return QStringLiteral("the user's own SID cannot be had");
    const PSID me = user.data();
    if (!owner || !EqualSid(owner, me))
        return QStringLiteral("owned by ") + (owner ? sidText(owner) : QStringLiteral("nobody"));
    // A null list lets everyone in; a list with no entries lets nobody in and fails at the end
    // instead.
    if (!list)
        return QStringLiteral("no access list: everyone may use it");

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // Wine makes every file's list from its Unix mode when asked, and keeps no flag of it.
    if (!runsUnderWine() && !(control & SE_DACL_PROTECTED))
        return QStringLiteral("its access list inherits from the folder");

    bool userHasFullAccess = false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry))
            return QStringLiteral("its access list cannot be read");
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Tested before the entry's type, so an inherited denial is a fault too.
        if (header->AceFlags & INHERITED_ACE)
            return QStringLiteral("its access list holds an entry inherited from the folder");
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue; // denying takes nothing away from the user alone
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        // SidStart is only the first part of the SID, which runs on past the struct.
        const PSID grantee = const_cast<DWORD*>(&allowed->SidStart);
        if (EqualSid(grantee, me)) {
            // One entry must carry the whole mask: rights split over two entries are not added up.
            userHasFullAccess = userHasFullAccess || allowed->Mask == FILE_ALL_ACCESS;
            continue;
        }
        // Wine lists the system account with full access on every file; Windows does only where
        // it is granted.
        if (runsUnderWine() && IsWellKnownSid(grantee, WinLocalSystemSid))
            continue;
        return QStringLiteral("grants %1 access 0x%2")
            .arg(sidText(grantee))
            .arg(allowed->Mask, 0, 16);
    }
    if (!userHasFullAccess)
        return QStringLiteral("does not grant the user full access");
    return {};
}

} // namespace quellmark::testing
