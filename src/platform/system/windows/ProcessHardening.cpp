// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ProcessHardening.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

namespace quellmark {
namespace {

// The process's own access list: the user's other processes may see that it runs, wait for it and
// end it (PROCESS_QUERY_LIMITED_INFORMATION, SYNCHRONIZE, PROCESS_TERMINATE: 0x101001), but not
// read or write its memory, start a thread in it or take its handles. SYSTEM keeps full access,
// as Windows needs it. "SY" is SYSTEM, "OW" the owner, the user who started it. The process's
// own pseudo-handle is not checked against this list.
constexpr wchar_t kProcessAccess[] = L"D:P(A;;GA;;;SY)(A;;0x101001;;;OW)";

void restrictProcessAccess() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProcessAccess, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present)
        SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, acl, nullptr);
    LocalFree(descriptor);
}

} // namespace

void hardenProcess() {
    // DLLs from the system and the program's own folder only, never from the current folder,
    // where a download may have put one beside the bundle.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // No Windows Error Reporting dialog or dump of a crashed process, which would hold keys.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    restrictProcessAccess();
}

} // namespace quellmark
