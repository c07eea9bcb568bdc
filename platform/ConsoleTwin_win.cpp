// The console twin of a Windows GUI program: NAME.com beside NAME.exe (faecherwahl-auswertung.com).
//
// faecherwahl-auswertung.exe belongs to the Windows GUI subsystem, so that no console window opens beside its
// window when it is started from the Start menu, Explorer or a shortcut. An interactive cmd or PowerShell,
// though, does not wait for a GUI program, does not see its exit status (%ERRORLEVEL%, $LASTEXITCODE) and
// does not show what it prints. cmd and PowerShell try a name's ".com" before its ".exe" (PATHEXT), so the
// name typed there starts this small console program instead: it starts the .exe beside it with the same
// arguments, hands it the standard output and error, waits for it and ends with its exit status (the pair
// devenv.com and devenv.exe are made the same way). Attaching the GUI program to its parent's console instead
// would print after the prompt has come back and still lose the exit status.
//
// A standard handle that is a console gets a pipe: the .exe writes UTF-8, which a console of the OEM code page
// (850 on a German Windows) would show as "SchÃ¼ler", so the text is written to the console as UTF-16. A
// redirected handle (a file, a pipe) is handed on as it is: a script gets the program's own bytes, as on Linux.
// The .exe runs in a job object that ends it when this program ends (Ctrl+C, the console window closed),
// so that a planning started from the console does not run on unseen.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Exit status when the program itself cannot be started, as the program's own for a file it cannot read.
constexpr DWORD CannotStart = 2;

void writeText(HANDLE handle, const std::wstring& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

[[noreturn]] void fail(const std::wstring& program, DWORD error)
{
    writeText(GetStdHandle(STD_ERROR_HANDLE),
        L"Das Programm \u201e" + program + L"\u201c kann nicht gestartet werden (Windows-Fehler "
            + std::to_wstring(error) + L").\r\n");
    ExitProcess(CannotStart);
}

// The length of the part of UTF-8 text that ends with a whole character: a character split between two reads
// is written with the second.
DWORD wholeCharacters(const char* text, DWORD size)
{
    DWORD lead = size;
    for (DWORD back = 0; back < 4 && lead > 0; ++back) {
        --lead;
        if ((static_cast<unsigned char>(text[lead]) & 0xC0) != 0x80)
            break;
    }
    if (lead == size)
        return size;
    const unsigned char first = static_cast<unsigned char>(text[lead]);
    const DWORD length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + length > size ? lead : size;
}

struct Relay {
    HANDLE pipe = nullptr; // read end; the .exe holds the write end
    HANDLE console = nullptr;
    HANDLE thread = nullptr;
};

DWORD WINAPI relayToConsole(void* argument)
{
    auto* relay = static_cast<Relay*>(argument);
    constexpr DWORD Chunk = 4096;
    char buffer[Chunk + 4];
    DWORD kept = 0;
    DWORD read = 0;
    std::wstring text;
    const auto write = [&](DWORD size) {
        if (size == 0)
            return;
        // Bytes that are not UTF-8 become U+FFFD rather than stopping the output.
        const int length = MultiByteToWideChar(CP_UTF8, 0, buffer, int(size), nullptr, 0);
        text.resize(std::size_t(length));
        MultiByteToWideChar(CP_UTF8, 0, buffer, int(size), text.data(), length);
        // Written or not (a closed console), the pipe is read on, so that the program never blocks on it.
        writeText(relay->console, text);
    };
    while (ReadFile(relay->pipe, buffer + kept, Chunk, &read, nullptr) && read > 0) {
        const DWORD size = kept + read;
        const DWORD whole = wholeCharacters(buffer, size);
        write(whole);
        kept = size - whole;
        std::memmove(buffer, buffer + whole, kept);
    }
    write(kept);
    return 0;
}

// The program's end of one standard handle; a relay is started for a console.
HANDLE childHandle(DWORD which, Relay& relay)
{
    SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    const HANDLE own = GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD mode = 0;
    if (!GetConsoleMode(own, &mode)) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
            return nullptr;
        return copy;
    }
    // The window program reads nothing from the console.
    if (which == STD_INPUT_HANDLE)
        return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    HANDLE write = nullptr;
    if (!CreatePipe(&relay.pipe, &write, &inherited, 0))
        return nullptr;
    SetHandleInformation(relay.pipe, HANDLE_FLAG_INHERIT, 0);
    relay.console = own;
    return write;
}

// The arguments after the program's own name, as the command line has them: the name is read by its own rule
// (quotes, no escapes), the rest is handed on untouched.
const wchar_t* argumentsOf(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            fail(L"?", GetLastError());
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

int main()
{
    const std::wstring self = ownPath();
    const std::size_t dot = self.find_last_of(L'.');
    const std::size_t slash = self.find_last_of(L"\\/");
    const bool hasEnding = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    const std::wstring program = (hasEnding ? self.substr(0, dot) : self) + L".exe";
    // Renamed to NAME.exe, this program would start itself for ever.
    if (CompareStringOrdinal(program.c_str(), -1, self.c_str(), -1, TRUE) == CSTR_EQUAL)
        fail(program, ERROR_BAD_EXE_FORMAT);

    std::wstring commandLine = L"\"" + program + L"\" " + argumentsOf(GetCommandLineW());

    Relay input, relays[2];
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childHandle(STD_INPUT_HANDLE, input);
    startup.hStdOutput = childHandle(STD_OUTPUT_HANDLE, relays[0]);
    startup.hStdError = childHandle(STD_ERROR_HANDLE, relays[1]);

    PROCESS_INFORMATION process {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
            nullptr, &startup, &process))
        fail(program, GetLastError());
    // Only the program holds the write ends now: its end is the relays' end of input.
    for (HANDLE handle : { startup.hStdInput, startup.hStdOutput, startup.hStdError })
        if (handle != nullptr)
            CloseHandle(handle);

    // Inside a job of its own the program ends with this one. Where that is refused (a job that allows no
    // nested one), the program still runs and is waited for.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        AssignProcessToJobObject(job, process.hProcess);
    }
    HANDLE threads[2];
    DWORD threadCount = 0;
    for (Relay& relay : relays)
        if (relay.pipe != nullptr) {
            relay.thread = CreateThread(nullptr, 0, relayToConsole, &relay, 0, nullptr);
            if (relay.thread != nullptr)
                threads[threadCount++] = relay.thread;
        }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    WaitForSingleObject(process.hProcess, INFINITE);
    // The pipes end with the program, unless something it started holds them open: not waited for long.
    if (threadCount > 0)
        WaitForMultipleObjects(threadCount, threads, TRUE, 5000);
    DWORD status = CannotStart;
    GetExitCodeProcess(process.hProcess, &status);
    ExitProcess(status);
}
