#pragma once
// The start of a measured run as the bench scripts hand it over (FW_BENCH_T0), shared by the Linux preload
// hook and the Windows plugin.
#include <cstdlib>

namespace {

// $EPOCHREALTIME is "seconds.microseconds", with the decimal sign of the shell's locale. Parsed by hand
// because the application object sets the program's locale before this code runs.
inline long long microsecondsFromEpochText(const char* text)
{
    if (!text)
        return -1;
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    long long micros = 0;
    if (*end == '.' || *end == ',') {
        int digits = 0;
        for (const char* p = end + 1; *p >= '0' && *p <= '9' && digits < 6; ++p, ++digits)
            micros = micros * 10 + (*p - '0');
        for (; digits < 6; ++digits)
            micros *= 10;
    }
    return seconds * 1000000 + micros;
}

} // namespace
