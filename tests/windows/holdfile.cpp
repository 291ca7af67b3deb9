// holdfile FILE: keeps FILE open, shared with no one, until its standard input ends or gives it
// a line (which a program started meanwhile cannot hold back, as it may the end), as another
// program that uses a file does: no other program may write or delete it meanwhile. Prints "held"
// once it holds it, and closes it before it ends, so that the file is free once it has ended.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: holdfile FILE\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
    CloseHandle(file);
    return 0;
}
