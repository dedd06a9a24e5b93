// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/windows/OwnerOnly.h"

#include <aclapi.h>
#include <sddl.h>
#include <vector>

namespace quellmark {
namespace {

// The user who runs the program, as a SID string ("S-1-5-21-...").
QString userSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const UniqueHandle owned(token);
    DWORD length = 0;
    // Asked with no buffer, the call fails but reports the size needed, so length is tested and
    // not the return value.
    GetTokenInformation(token, TokenUser, nullptr, 0, &length);
    if (length == 0)
        return {};
    std::vector<unsigned char> buffer(length);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), length, &length))
        return {};
    // The SID that user points to lies inside buffer, so buffer must live until the conversion is
    // done.
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

} // namespace

// Builds the list from the user's SID; if either step fails, m_descriptor stays null and
// attributes() answers null.
OwnerOnlySecurity::OwnerOnlySecurity() {
    const QString sid = userSid();
    if (sid.isEmpty())
        return;
    // P: protected, nothing inherited; FA: full access; no other entry, so nobody else has any.
    const std::wstring sddl =
        (QStringLiteral("D:P(A;;FA;;;") + sid + QLatin1Char(')')).toStdWString();
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &m_descriptor, nullptr)) {
        m_descriptor = nullptr;
        return;
    }
    m_attributes.nLength = sizeof m_attributes;
    m_attributes.lpSecurityDescriptor = m_descriptor;
    // A handle opened with these attributes is not inherited by child processes.
    m_attributes.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
    if (m_descriptor)
        LocalFree(m_descriptor);
}

// Compares the two SIDs as strings. A failed lookup gives false, also when userSid() comes back
// empty, since a converted owner SID is never empty.
bool isOwnedByUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = false;
    LPWSTR text = nullptr;
    if (owner && ConvertSidToStringSidW(owner, &text)) {
        ours = QString::fromWCharArray(text) == userSid();
        LocalFree(text);
    }
    // owner points into descriptor, so this must wait until the comparison is done.
    LocalFree(descriptor);
    return ours;
}

QString windowsErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed() removes; a code without a message
    // gives, say, "Windows error 1234".
    QString words = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                               : QStringLiteral("Windows error %1").arg(error);
    if (text)
        LocalFree(text);
    return words;
}

} // namespace quellmark
