// holdfile [--change] FILE: keeps FILE open, shared with no one, until its standard input ends or
// gives it a line (which a program started meanwhile cannot hold back, as it may the end), as
// another program that uses a file does: no other program may write or delete it meanwhile. With
// --change it holds FILE as a change of the editor's does instead, shared, with the lock on the
// one byte far past its end, so that another change waits for it. Prints "held" once it holds it,
// and closes it before it ends, so that the file is free once it has ended.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// The byte that the editor's changes lock, at 0x7FFFFFFF00000000.
bool lockAsAChange(HANDLE file)
{
    OVERLAPPED position{};
    position.OffsetHigh = 0x7FFFFFFF;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position) != 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const bool asAChange = argc == 3 && std::wcscmp(argv[1], L"--change") == 0;
    if (argc != 2 && !asAChange) {
        std::fprintf(stderr, "usage: holdfile [--change] FILE\n");
        return 2;
    }
    const DWORD sharing = asAChange ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    HANDLE file = CreateFileW(argv[argc - 1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    if (asAChange && !lockAsAChange(file)) {
        std::fprintf(stderr, "cannot lock the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
    CloseHandle(file);
    return 0;
}
