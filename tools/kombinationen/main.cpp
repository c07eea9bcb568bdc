// faecherwahl-kombinationen: every complete course choice that the page admits, one CSV line each.
//
//   faecherwahl-kombinationen [FILE]
//
// Walks the course-choice model for each language sequence 1..6 and each confession index 0..3 (sex index
// 0), trying every item of every group that opens, and writes one line per complete choice to FILE or to
// standard output: RFC 4180, UTF-8, comma-separated, lines ended by CR LF.
#include "choice/ChoiceWalk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

constexpr const char* Header = "Sprachenfolge,Konfession,Wahl,Kombinationsnummer,Grundfaecher,NW4,NW5,SP4,SP5,"
                               "Wochenstunden,Wochenstunden12";

// The lines of one walk are gathered in blocks of plain memory. A line is far shorter than LineRoom, so
// once LineRoom bytes are free a whole line is written without capacity checks: the tool writes some
// 190 MB, and a check per byte would cost more than the walk.
constexpr std::size_t BlockBytes = std::size_t(2) << 20;
constexpr std::size_t LineRoom = std::size_t(1) << 14;
constexpr std::size_t BlockSize = BlockBytes - LineRoom;

struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};
using BlockMemory = std::unique_ptr<char, FreeBlock>;

// A block is one huge page where the system offers them: the blocks in flight come to some 50 MB, and
// faulting them in 4 KiB pages took more than a tenth of the tool's time.
BlockMemory newBlock()
{
#ifdef MADV_HUGEPAGE
    char* block = static_cast<char*>(std::aligned_alloc(BlockBytes, BlockBytes));
    if (block)
        madvise(block, BlockBytes, MADV_HUGEPAGE);
#else
    char* block = static_cast<char*>(std::malloc(BlockBytes));
#endif
    if (!block)
        throw std::bad_alloc();
    return BlockMemory(block);
}

// Blocks that have been written go back here and are filled again: fresh memory for all 190 MB would be
// faulted in page by page, which cost more than the walk itself.
class BlockPool {
public:
    BlockMemory take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                BlockMemory block = std::move(m_free.back());
                m_free.pop_back();
                return block;
            }
        }
        return newBlock();
    }
    void give(BlockMemory block)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(block));
    }

private:
    std::mutex m_mutex;
    std::vector<BlockMemory> m_free;
};

struct Block {
    BlockMemory data;
    std::size_t size = 0;
};

// The lines of one walk, block by block: each block is handed to the sink once it is full, so that the
// file is written while the walks go on, and the last one by flush().
class Blocks {
public:
    using Sink = std::function<void(Block)>;
    Blocks(BlockPool& pool, Sink sink)
        : m_pool(&pool)
        , m_sink(std::move(sink))
    {
    }
    // Where the next line goes; at least LineRoom bytes are free there.
    char* lineStart()
    {
        if (m_current.data && m_current.size >= BlockSize)
            flush();
        if (!m_current.data)
            m_current = { m_pool->take(), 0 };
        return m_current.data.get() + m_current.size;
    }
    void lineEnd(char* end) { m_current.size = std::size_t(end - m_current.data.get()); }
    // Hands the block being filled to the sink.
    void flush()
    {
        if (m_current.data)
            m_sink(std::move(m_current));
        m_current = {};
    }

private:
    BlockPool* m_pool;
    Sink m_sink;
    Block m_current;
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
    bool filled = false;

    // Takes `from` as the text and encodes it.
    void encode(const QString& from)
    {
        text = from;
        filled = true;
        needsQuotes = false;
        utf8.resize(std::size_t(from.size()) * 3);
        char* end = writeUtf8(utf8.data(), from, needsQuotes);
        utf8.resize(std::size_t(end - utf8.data()));
    }
};

// The UTF-8 of the subject names, which every line repeats: encoding them byte by byte took a quarter of
// the tool's time. The subject table does not change during a walk, so a name is encoded once per walk
// and found by the index of its entry; an item that names no subject ("keines") is kept by its text.
class NameEncodings {
public:
    // The name of entry `index` of the walk's subject table.
    const EncodedName& subject(const fw::PupilRecord& r, int index)
    {
        EncodedName& entry = m_subjects[std::size_t(index)];
        if (!entry.filled)
            entry.encode(r.subject(index).Name);
        return entry;
    }
    // The item picked in step `step` of a path.
    const EncodedName& item(const fw::PupilRecord& r, const fw::ChoicePath& path, int step)
    {
        const std::size_t s = std::size_t(step);
        if (path.subject[s] != 0)
            return subject(r, path.subject[s]);
        if (!m_other.filled || m_other.text != path.item[s])
            m_other.encode(path.item[s]);
        return m_other;
    }

private:
    std::array<EncodedName, fw::SubjectTableSize> m_subjects;
    EncodedName m_other;
};

// Writes one CSV line. A field is written as it is, and quoted (with inner quotes doubled) only when it
// holds a comma, a quote or a line break, as RFC 4180 asks.
class CsvLine {
public:
    explicit CsvLine(char* start)
        : m_p(start)
    {
    }
    // A line that goes on after fieldsBefore fields written elsewhere: the next field begins with a comma.
    CsvLine(char* start, int fieldsBefore)
        : m_p(start)
        , m_fields(fieldsBefore)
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
    void put(const char* bytes, std::size_t length)
    {
        std::memcpy(m_p, bytes, length);
        m_p += length;
    }
    // A piece of a line written once and copied into many lines: whole fields and the beginning of one
    // more, which is left open.
    struct Segment {
        std::string bytes;
        int fields = 0; // fields begun in it
        std::size_t openField = 0; // where the open field begins
        bool needsQuotes = false; // of the open field so far
    };
    // The segment written on this line from start on; the line's last field must be open.
    Segment segmentFrom(const char* start, int fieldsBefore) const
    {
        return { std::string(start, std::size_t(m_p - start)), m_fields - fieldsBefore,
            std::size_t(m_fieldStart - start), m_needsQuotes };
    }
    void put(const Segment& segment)
    {
        char* start = m_p;
        put(segment.bytes.data(), segment.bytes.size());
        m_fields += segment.fields;
        m_fieldStart = start + segment.openField;
        m_needsQuotes = segment.needsQuotes;
    }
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
        // Every number of a line is below 100, so that case goes without the loop.
        if (value >= 0 && value < 100) {
            if (value >= 10)
                *m_p++ = char('0' + value / 10);
            *m_p++ = char('0' + value % 10);
            return;
        }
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

// The oral-exam texts as UTF-8. A text depends only on which positions are in the list and on the subjects
// at those positions, and the subject table does not change during a walk, so a text is joined once per
// walk rather than once per line. The key is exactly that: the positions, and the subject indices of
// positions 1 to 8 as bytes with the others masked out, and the subject at position 9 when it is listed.
class OralExamTexts {
public:
    OralExamTexts()
    {
        for (std::size_t bits = 0; bits < 256; ++bits)
            for (std::size_t b = 0; b < 8; ++b)
                if ((bits >> b) & 1)
                    m_byteMasks[bits] |= std::uint64_t(0xFF) << (8 * b);
    }

    const EncodedName& operator()(const fw::PupilRecord& r, fw::PositionSet16 positions)
    {
        static_assert(std::endian::native == std::endian::little);
        std::uint64_t subjects;
        std::memcpy(&subjects, &r.BasicSubjects[1], sizeof subjects);
        const std::uint32_t bits = positions.bits();
        const Key key { subjects & m_byteMasks[(bits >> 1) & 0xFF],
            bits | (bits & (1u << 9) ? std::uint32_t(r.BasicSubjects[9]) << 16 : 0u) };
        Entry& entry = m_entries[((key.subjects ^ (std::uint64_t(key.rest) << 40)) * 0x9E3779B97F4A7C15ull) >> 54];
        if (!entry.filled || entry.key.subjects != key.subjects || entry.key.rest != key.rest) {
            entry.filled = true;
            entry.key = key;
            entry.text.encode(fw::OralExamText(r, positions));
        }
        return entry.text;
    }

private:
    struct Key {
        std::uint64_t subjects = 0; // positions 1..8, one byte each
        std::uint32_t rest = 0; // the position bits, and the subject at position 9 above them
    };
    struct Entry {
        bool filled = false;
        Key key;
        EncodedName text;
    };
    std::array<std::uint64_t, 256> m_byteMasks {};
    std::array<Entry, 1024> m_entries;
};

// Writes the lines of one walk. The lines after one state before the last step share everything up to the
// last item of the choice, and the combination number and the basic subjects taken so far; those two
// pieces are written once per state and copied. Each line still checks that it does begin so.
class ChoiceWriter {
public:
    ChoiceWriter(int sequence, int confession, Blocks& lines)
        : m_sequence(sequence)
        , m_confession(confession)
        , m_lines(lines)
    {
    }

    void parent(const fw::PupilRecord& r, const fw::ChoicePath& path)
    {
        // The states come depth first, so a state shares the first steps of its road with the one before
        // (its parent's road, and its siblings'): those steps of the prefix stay, the others are appended.
        const int kept = sameSteps(path, m_parentPath);
        m_parentPath = path;
        m_parentBasic = r.BasicSubjects;
        m_parentBasicCount = std::clamp(r.BasicCount, 0, 9);
        m_parentCombination = r.CombinationNumber;

        char buffer[LineRoom];
        if (m_choiceHead == 0) {
            CsvLine choice(buffer);
            choice.number(m_sequence);
            choice.number(m_confession);
            choice.beginField();
            m_choicePrefix = choice.segmentFrom(buffer, 0);
            m_choiceHead = m_choicePrefix.bytes.size();
        }
        std::string& bytes = m_choicePrefix.bytes;
        bytes.resize(kept == 0 ? m_choiceHead : m_stepEnd[std::size_t(kept - 1)]);
        bool needsQuotes = kept != 0 && m_stepNeedsQuotes[std::size_t(kept - 1)];
        for (int s = kept; s < path.length; ++s) {
            const EncodedName& name = m_names.item(r, path, s);
            bytes += name.utf8;
            bytes += '|';
            needsQuotes = needsQuotes || name.needsQuotes;
            m_stepEnd[std::size_t(s)] = bytes.size();
            m_stepNeedsQuotes[std::size_t(s)] = needsQuotes;
        }
        m_choicePrefix.needsQuotes = needsQuotes;

        CsvLine basic(buffer, 1);
        basic.number(r.CombinationNumber);
        basic.beginField();
        for (int p = 1; p <= m_parentBasicCount; ++p) {
            basic.put(m_names.subject(r, r.BasicSubjects[std::size_t(p)]));
            basic.put('|');
        }
        m_basicPrefix = basic.segmentFrom(buffer, 1);
    }

    void row(const fw::PupilRecord& r, const fw::ChoicePath& path)
    {
        CsvLine line(m_lines.lineStart());
        if (continuesChoice(path)) {
            line.put(m_choicePrefix);
            line.put(m_names.item(r, path, path.length - 1));
        } else {
            line.number(m_sequence);
            line.number(m_confession);
            line.beginField();
            for (int s = 0; s < path.length; ++s) {
                if (s > 0)
                    line.put('|');
                line.put(m_names.item(r, path, s));
            }
        }
        line.endField();

        int p = 1;
        if (continuesBasicSubjects(r)) {
            line.put(m_basicPrefix);
            p = m_parentBasicCount + 1;
        } else {
            line.number(r.CombinationNumber);
            line.beginField();
        }
        for (; p <= 9; ++p) {
            // An empty position has no name.
            if (r.BasicSubjects[std::size_t(p)] != 0)
                line.put(m_names.subject(r, r.BasicSubjects[std::size_t(p)]));
            if (p < 9)
                line.put('|');
        }
        line.endField();

        for (fw::PositionSet16 list : { r.OralExamNw4Set, r.OralExamNw5Set, r.OralExamSp4Set, r.OralExamSp5Set }) {
            line.beginField();
            line.put(m_oralExamTexts(r, list));
            line.endField();
        }
        line.number(r.WeeklyHours);
        line.number(r.WeeklyHours12);
        m_lines.lineEnd(line.end());
    }

private:
    // path is the parent's path and one item more.
    bool continuesChoice(const fw::ChoicePath& path) const
    {
        return path.length == m_parentPath.length + 1 && sameSteps(path, m_parentPath) == m_parentPath.length;
    }
    // How many steps from the first the two roads have in common: the same group, and the same item (the
    // same entry of the table, or the same text for an item that names none).
    static int sameSteps(const fw::ChoicePath& a, const fw::ChoicePath& b)
    {
        const int length = std::min(a.length, b.length);
        for (int s = 0; s < length; ++s) {
            const std::size_t i = std::size_t(s);
            if (a.group[i] != b.group[i] || a.subject[i] != b.subject[i]
                || (a.subject[i] == 0 && a.item[i] != b.item[i]))
                return s;
        }
        return std::max(length, 0);
    }
    // The record has the parent's combination number and its basic subjects, and at most one more.
    bool continuesBasicSubjects(const fw::PupilRecord& r) const
    {
        return r.CombinationNumber == m_parentCombination
            && std::equal(r.BasicSubjects.begin() + 1, r.BasicSubjects.begin() + 1 + m_parentBasicCount,
                m_parentBasic.begin() + 1);
    }

    static fw::ChoicePath noPath()
    {
        fw::ChoicePath path;
        path.length = -1;
        return path;
    }

    int m_sequence;
    int m_confession;
    Blocks& m_lines;
    NameEncodings m_names;
    OralExamTexts m_oralExamTexts;
    fw::ChoicePath m_parentPath = noPath();
    std::array<std::uint8_t, 10> m_parentBasic {};
    int m_parentBasicCount = 0;
    int m_parentCombination = -1;
    CsvLine::Segment m_choicePrefix;
    std::size_t m_choiceHead = 0; // the bytes before the first step: language sequence and confession
    std::array<std::size_t, fw::ChoicePath::MaxSteps> m_stepEnd {}; // where each step of the prefix ends
    std::array<bool, fw::ChoicePath::MaxSteps> m_stepNeedsQuotes {}; // the choice field up to each step
    CsvLine::Segment m_basicPrefix;
};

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

    // The 24 walks are independent; they run on all cores and are written in their fixed order, each one
    // block by block as it is filled, so that the file is the same whatever the number of threads and the
    // writing goes on beside the walks rather than after them.
    struct Walk {
        int sequence, confession;
        std::deque<Block> filled;
        bool done = false;
    };
    BlockPool pool;
    std::deque<Walk> walks; // a deque: its walks never move
    for (int sequence = 1; sequence <= 6; ++sequence)
        for (int confession = 0; confession <= 3; ++confession)
            walks.push_back({ sequence, confession, {}, false });
    std::mutex mutex;
    std::condition_variable blockFilled;
    std::atomic<std::size_t> nextWalk { 0 };
    // A walk begins only when few enough walks before it wait to be written, so that the same blocks
    // go round instead of the whole file being held in fresh memory.
    constexpr std::size_t WalksAhead = 4;
    std::size_t walksWritten = 0;
    std::condition_variable walkWritten;
    const auto work = [&] {
        for (std::size_t w = nextWalk++; w < walks.size(); w = nextWalk++) {
            {
                std::unique_lock lock(mutex);
                walkWritten.wait(lock, [&] { return w < walksWritten + WalksAhead; });
            }
            Walk& walk = walks[w];
            fw::PersonalData personal;
            personal.confessionIndex = walk.confession;
            personal.sexIndex = 0;
            Blocks lines(pool, [&](Block block) {
                const std::lock_guard lock(mutex);
                walk.filled.push_back(std::move(block));
                blockFilled.notify_all();
            });
            auto writer = std::make_unique<ChoiceWriter>(walk.sequence, walk.confession, lines);
            fw::ChoiceRowVisitor visitor;
            visitor.onParent = [&](const fw::PupilRecord& r, const fw::ChoicePath& path) { writer->parent(r, path); };
            visitor.onRow = [&](const fw::PupilRecord& r, const fw::ChoicePath& path) { writer->row(r, path); };
            fw::WalkChoiceRows(walk.sequence, personal, visitor);
            writer.reset();
            lines.flush();
            const std::lock_guard lock(mutex);
            walk.done = true;
            blockFilled.notify_all();
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& thread : threads)
        thread = std::thread(work);

    char header[LineRoom];
    const std::size_t headerSize = std::size_t(writeHeader(header) - header);
    bool written = std::fwrite(header, 1, headerSize, file) == headerSize;
    for (Walk& walk : walks) {
        std::unique_lock lock(mutex);
        for (;;) {
            blockFilled.wait(lock, [&] { return !walk.filled.empty() || walk.done; });
            if (walk.filled.empty())
                break;
            std::deque<Block> blocks = std::move(walk.filled);
            walk.filled.clear();
            lock.unlock();
            for (Block& block : blocks) {
                written = written && std::fwrite(block.data.get(), 1, block.size, file) == block.size;
                pool.give(std::move(block.data));
            }
            lock.lock();
        }
        ++walksWritten;
        walkWritten.notify_all();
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
