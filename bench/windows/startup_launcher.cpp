// SPDX-License-Identifier: GPL-3.0-or-later
// Times Windows programs from their process's start to their window shown, as a user waits for
// it after a click on a shortcut, each program started afresh in turn:
//   startup_launcher <starts> <reference.exe> <program.exe>
// Each of the two is started <starts> times, alternately, after one start each that is not
// counted (the first start reads the DLLs from the disk). A start ends when a top-level window of
// the new process is visible; the process is then ended, as both refuse to be closed unasked.
// Prints each program's median, fastest and slowest start in milliseconds, and the program's
// median as a multiple of the reference's. Plain Win32, so that the timer starts no Qt of its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

struct Search {
    DWORD process;
    bool found;
};

BOOL CALLBACK findShownWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Milliseconds from CreateProcess to the window shown, or a negative number when it failed.
double startOnce(const std::wstring& program) {
    std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return -1;
    Search search{process.dwProcessId, false};
    double elapsed = -1;
    for (;;) {
        EnumWindows(findShownWindow, reinterpret_cast<LPARAM>(&search));
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (search.found) {
            elapsed = 1000 * seconds(started, now);
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 || seconds(started, now) > 60)
            break;
        Sleep(1);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

struct Figures {
    double median;
    double fastest;
    double slowest;
};

Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    const double median =
        times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    return {median, times.front(), times.back()};
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 4 || std::wcstol(argv[1], nullptr, 10) < 1) {
        std::fprintf(stderr, "usage: startup_launcher <starts> <reference.exe> <program.exe>\n");
        return 2;
    }
    const long starts = std::wcstol(argv[1], nullptr, 10);
    const std::wstring programs[2] = {argv[2], argv[3]};
    std::vector<double> times[2];
    for (long run = -1; run < starts; ++run) {
        for (int which = 0; which < 2; ++which) {
            const double elapsed = startOnce(programs[which]);
            if (elapsed < 0) {
                std::fprintf(stderr, "startup_launcher: %ls showed no window\n",
                             programs[which].c_str());
                return 1;
            }
            if (run >= 0)
                times[which].push_back(elapsed);
        }
    }
    const char* names[2] = {"reference", "quellmark"};
    Figures figures[2];
    for (int which = 0; which < 2; ++which) {
        figures[which] = figuresOf(times[which]);
        std::printf("%-10s median %7.1f ms  fastest %7.1f ms  slowest %7.1f ms  (%ld starts)\n",
                    names[which], figures[which].median, figures[which].fastest,
                    figures[which].slowest, starts);
    }
    std::printf("ratio      %.2fx the reference\n", figures[1].median / figures[0].median);
    return 0;
}
