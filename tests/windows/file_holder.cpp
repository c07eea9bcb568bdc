// Plays another run on a Windows PC that is saving to "daten.agn": opens the file for appending with the
// share mode "others may only read", says "locked", and holds it until a line (or the end) on standard input.
//
//   file_holder PATH
#include <cstdio>
#include <string>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int length = MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0);
    std::wstring path(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, path.data(), length);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("error %lu\n", GetLastError());
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::getchar();
    CloseHandle(file);
    return 0;
}
