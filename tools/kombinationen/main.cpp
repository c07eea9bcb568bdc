// faecherwahl-kombinationen: every complete course choice that the page admits, one CSV line each.
//
//   faecherwahl-kombinationen [FILE]
//
// Walks the course-choice model for each language sequence 1..6 and each confession index 0..3 (sex index
// 0), trying every item of every group that opens, and writes one line per complete choice to FILE or to
// standard output: RFC 4180, UTF-8, comma-separated, lines ended by CR LF.
#include "choice/CourseChoice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* Header = "Sprachenfolge,Konfession,Wahl,Kombinationsnummer,Grundfaecher,NW4,NW5,SP4,SP5,"
                               "Wochenstunden,Wochenstunden12";

// The lines of one walk are gathered in blocks of plain memory. A line is far shorter than LineRoom, so
// once LineRoom bytes are free a whole line is written without capacity checks: the tool writes some
// 190 MB, and a check per byte would cost more than the walk.
constexpr std::size_t BlockSize = std::size_t(1) << 20;
constexpr std::size_t LineRoom = std::size_t(1) << 14;

class Blocks {
public:
    // Where the next line goes; at least LineRoom bytes are free there.
    char* lineStart()
    {
        if (m_blocks.empty() || m_used >= BlockSize) {
            m_blocks.push_back({ std::unique_ptr<char[]>(new char[BlockSize + LineRoom]), 0 });
            m_used = 0;
        }
        return m_blocks.back().data.get() + m_used;
    }
    void lineEnd(char* end)
    {
        m_used = std::size_t(end - m_blocks.back().data.get());
        m_blocks.back().size = m_used;
    }
    bool writeTo(std::FILE* file) const
    {
        for (const Block& block : m_blocks)
            if (std::fwrite(block.data.get(), 1, block.size, file) != block.size)
                return false;
        return true;
    }

private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    std::size_t m_used = 0;
};

// The characters that make a field need quotes: line feed, carriage return, quote and comma.
constexpr std::uint64_t QuotedCharacters = (1ull << '\n') | (1ull << '\r') | (1ull << '"') | (1ull << ',');

// Writes text as UTF-8 at p and returns the end; an unpaired surrogate becomes U+FFFD. needsQuotes is set
// when the text holds a character that makes a CSV field need quotes.
char* writeUtf8(char* p, QStringView text, bool& needsQuotes)
{
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    bool special = false;
    while (s < end) {
        char32_t c = *s++;
        if (c < 0x80) {
            special |= c < 64 && (QuotedCharacters >> c) & 1;
            *p++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && s < end && *s >= 0xDC00 && *s < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*s++ - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    needsQuotes = needsQuotes || special;
    return p;
}

struct EncodedName {
    QString text;
    std::string utf8;
    bool needsQuotes = false;
};

// The UTF-8 of the subject names, which every line repeats: encoding them byte by byte took a quarter of
// the tool's time. An entry keeps the QString it was made from, so a string with the same data pointer and
// length is that very text: the buffer cannot be freed and reused while the entry holds it.
class NameEncodings {
public:
    const EncodedName& operator[](const QString& text)
    {
        const auto key = reinterpret_cast<std::uintptr_t>(text.constData());
        EncodedName& entry = m_entries[((key >> 1) * 0x9E3779B97F4A7C15ull) >> 56];
        if (entry.text.constData() != text.constData() || entry.text.size() != text.size()) {
            entry.text = text;
            entry.needsQuotes = false;
            entry.utf8.resize(std::size_t(text.size()) * 3);
            char* end = writeUtf8(entry.utf8.data(), text, entry.needsQuotes);
            entry.utf8.resize(std::size_t(end - entry.utf8.data()));
        }
        return entry;
    }

private:
    std::array<EncodedName, 256> m_entries;
};

// Writes one CSV line. A field is written as it is, and quoted (with inner quotes doubled) only when it
// holds a comma, a quote or a line break, as RFC 4180 asks.
class CsvLine {
public:
    explicit CsvLine(char* start)
        : m_p(start)
    {
    }
    void beginField()
    {
        if (m_fields++ > 0)
            *m_p++ = ',';
        m_fieldStart = m_p;
        m_needsQuotes = false;
    }
    void endField()
    {
        if (!m_needsQuotes)
            return;
        const std::string field(m_fieldStart, m_p);
        m_p = m_fieldStart;
        *m_p++ = '"';
        for (char c : field) {
            if (c == '"')
                *m_p++ = '"';
            *m_p++ = c;
        }
        *m_p++ = '"';
    }
    void put(char c) { *m_p++ = c; }
    void put(QStringView text) { m_p = writeUtf8(m_p, text, m_needsQuotes); }
    void put(const EncodedName& name)
    {
        std::memcpy(m_p, name.utf8.data(), name.utf8.size());
        m_p += name.utf8.size();
        m_needsQuotes = m_needsQuotes || name.needsQuotes;
    }
    void text(QStringView value)
    {
        beginField();
        put(value);
        endField();
    }
    void number(int value)
    {
        beginField();
        if (value < 0) {
            *m_p++ = '-';
            value = -value;
        }
        char digits[12];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0)
            *m_p++ = digits[--n];
    }
    char* end()
    {
        *m_p++ = '\r';
        *m_p++ = '\n';
        return m_p;
    }

private:
    char* m_p;
    char* m_fieldStart = nullptr;
    int m_fields = 0;
    bool m_needsQuotes = false;
};

char* writeHeader(char* start)
{
    const std::size_t length = std::strlen(Header);
    std::memcpy(start, Header, length);
    start[length] = '\r';
    start[length + 1] = '\n';
    return start + length + 2;
}

char* writeChoice(char* start, int sequence, int confession, const fw::PupilRecord& r, const fw::ChoicePath& path,
    NameEncodings& names)
{
    CsvLine line(start);
    line.number(sequence);
    line.number(confession);

    line.beginField();
    for (int s = 0; s < path.length; ++s) {
        if (s > 0)
            line.put('|');
        line.put(names[path.item[std::size_t(s)]]);
    }
    line.endField();

    line.number(r.CombinationNumber);

    line.beginField();
    for (int p = 1; p <= 9; ++p) {
        if (p > 1)
            line.put('|');
        line.put(names[r.basic(p).Name]);
    }
    line.endField();

    line.text(r.OralExamNw4);
    line.text(r.OralExamNw5);
    line.text(r.OralExamSp4);
    line.text(r.OralExamSp5);
    line.number(r.WeeklyHours);
    line.number(r.WeeklyHours12);
    return line.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: faecherwahl-kombinationen [FILE]\n");
        return argc > 2 ? 2 : 0;
    }
    std::FILE* file = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    if (!file) {
        std::fprintf(stderr, "faecherwahl-kombinationen: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }

    // The 24 walks are independent; they run on all cores and are written in their fixed order as each
    // one is done, so the file is the same whatever the number of threads.
    struct Walk {
        int sequence, confession;
        Blocks lines;
        bool done = false;
    };
    std::vector<Walk> walks;
    for (int sequence = 1; sequence <= 6; ++sequence)
        for (int confession = 0; confession <= 3; ++confession)
            walks.push_back({ sequence, confession, {}, false });
    std::mutex mutex;
    std::condition_variable walkDone;
    std::atomic<std::size_t> nextWalk { 0 };
    const auto work = [&] {
        for (std::size_t w = nextWalk++; w < walks.size(); w = nextWalk++) {
            Walk& walk = walks[w];
            fw::PersonalData personal;
            personal.confessionIndex = walk.confession;
            personal.sexIndex = 0;
            Blocks lines;
            NameEncodings names;
            fw::ChoiceWalkVisitor visitor;
            visitor.onComplete
                = [&](const fw::PupilRecord& r, const fw::CourseChoicePage&, const fw::ChoicePath& path) {
                      lines.lineEnd(writeChoice(lines.lineStart(), walk.sequence, walk.confession, r, path, names));
                  };
            fw::WalkChoices(walk.sequence, personal, visitor);
            const std::lock_guard lock(mutex);
            walk.lines = std::move(lines);
            walk.done = true;
            walkDone.notify_all();
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& thread : threads)
        thread = std::thread(work);

    Blocks header;
    header.lineEnd(writeHeader(header.lineStart()));
    bool written = header.writeTo(file);
    for (Walk& walk : walks) {
        std::unique_lock lock(mutex);
        walkDone.wait(lock, [&] { return walk.done; });
        lock.unlock();
        written = written && walk.lines.writeTo(file);
        walk.lines = Blocks();
    }
    for (std::thread& thread : threads)
        thread.join();

    const bool closed = file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "faecherwahl-kombinationen: write failed: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
