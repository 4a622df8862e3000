#include "FileSystemHelper/FolderEntries.h"
#include "Logger/LinesOnBehalf.h"
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/Logger/LoggerImpl.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <map>
#include <numeric>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::TemporaryFolder;

// The file's content after its byte-order mark, decoded from UTF-16LE (surrogate pairs joined, lone surrogates
// kept as they are).
std::wstring DecodeLogFile(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2)) << "no byte-order mark";
    EXPECT_EQ(bytes.size() % 2, 0u) << "odd number of bytes";
    std::vector<char16_t> units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    std::wstring text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

// The lines of a log file; every line must end with U+000A.
std::vector<std::wstring> ReadLogLines(const fs::path& path) {
    const std::wstring text = DecodeLogFile(ReadFile(path));
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            ADD_FAILURE() << "last line has no line end";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct LogLine {
    std::wstring tag;
    std::uint64_t index = 0;
    long thread = 0;
    boost::posix_time::ptime time;
    std::wstring text;
};

std::optional<LogLine> ParseLogLine(const std::wstring& line) {
    static const std::wregex pattern(
        LR"(^(\[debug\] |\[info\]  |\[warn\]  |\[ERROR\] |\[FATAL\] |) \[([1-9][0-9]*)\] tid=([0-9]+) )"
        LR"(([0-9]{2})-([0-9]{2})-([0-9]{4}) ([0-9]{2}):([0-9]{2}):([0-9]{2})\.([0-9]{6}) (.*)$)");
    std::wsmatch match;
    if (!std::regex_match(line, match, pattern)) return std::nullopt;
    LogLine parsed;
    parsed.tag = match[1];
    parsed.index = std::stoull(match[2]);
    parsed.thread = std::stol(match[3]);
    parsed.time = boost::posix_time::ptime(
        boost::gregorian::date(std::stoi(match[6]), std::stoi(match[5]), std::stoi(match[4])),
        boost::posix_time::hours(std::stoi(match[7])) + boost::posix_time::minutes(std::stoi(match[8])) +
            boost::posix_time::seconds(std::stoi(match[9])) + boost::posix_time::microseconds(std::stol(match[10])));
    parsed.text = match[11];
    return parsed;
}

std::vector<LogLine> ReadParsedLines(const fs::path& path) {
    std::vector<LogLine> parsed;
    for (const std::wstring& line : ReadLogLines(path)) {
        const std::optional<LogLine> log = ParseLogLine(line);
        if (!log) {
            ADD_FAILURE() << "malformed line: " << std::string(line.begin(), line.end());
            continue;
        }
        parsed.push_back(*log);
    }
    return parsed;
}

std::wstring Body(const std::wstring& component, const std::string& function, std::uint64_t line,
                  const std::wstring& message) {
    return L"[Module Name: " + component + L". Function Name: " + std::wstring(function.begin(), function.end()) +
           L". Line: " + std::to_wstring(line) + L"] " + message;
}

class LoggerFileTest : public ::testing::Test {
  protected:
    boost::shared_ptr<Logger::ILogger> Create(std::uint32_t threshold = 0, std::uint64_t maximumSize = 1 << 20,
                                              const fs::path& folder = fs::path()) {
        logger_ = Logger::LoggerImpl::Create(folder.empty() ? folder_.Path() : folder, L"CorvaneTest", threshold,
                                             maximumSize);
        return logger_;
    }
    fs::path Path() const { return static_cast<Logger::LoggerImpl&>(*logger_).FilePath(); }
    void Write(std::uint32_t level, const std::wstring& message, std::uint64_t line = 42) {
        logger_->Write(L"CorvaneTest", "Ns::Class::Method", line, level, message);
    }

    TemporaryFolder folder_;
    boost::shared_ptr<Logger::ILogger> logger_;
};

TEST(LoggerFileName, IsCreationTimeProcessIdAndComponent) {
    using boost::posix_time::ptime;
    using boost::posix_time::time_duration;
    const boost::gregorian::date day(2016, 5, 3);
    EXPECT_EQ(Logger::LoggerImpl::FileName(ptime(day, time_duration(10, 11, 12, 123456)), 4321, L"CorvaneDesktop"),
              fs::path("20160503T101112.123456PID4321_CorvaneDesktop.log"));
    EXPECT_EQ(Logger::LoggerImpl::FileName(ptime(day, time_duration(10, 11, 12)), 4321, L"CorvaneDesktop"),
              fs::path("20160503T101112PID4321_CorvaneDesktop.log"));
    EXPECT_EQ(Logger::LoggerImpl::FileName(ptime(day, time_duration(0, 0, 0, 1)), 7, L"CorvaneService"),
              fs::path("20160503T000000.000001PID7_CorvaneService.log"));
}

TEST_F(LoggerFileTest, FileIsNamedAfterThisProcessAndOpenedAtTheFirstLine) {
    Create();
    EXPECT_EQ(Path().parent_path(), folder_.Path());
    const std::string name = Path().filename().string();
    const std::regex pattern("^([0-9]{8}T[0-9]{6}(\\.[0-9]{6})?)PID" + std::to_string(::getpid()) +
                             "_CorvaneTest\\.log$");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, pattern)) << name;
    const boost::posix_time::ptime created = StringHelper::ParseTimeText(match[1]);
    ASSERT_FALSE(created.is_not_a_date_time()) << name;
    EXPECT_EQ(created, ProcessHelper::Process::CurrentCreationTime()) << name;
    EXPECT_FALSE(fs::exists(Path()));
    Write(Logger::LevelInfo, L"first");
    EXPECT_TRUE(fs::exists(Path()));
}

TEST_F(LoggerFileTest, LineIsHeadThenBracketedLocationThenMessage) {
    Create();
    const boost::posix_time::ptime before = boost::posix_time::microsec_clock::local_time();
    Write(Logger::LevelInfo, L"init kernel. version=11.12.945.9202", 55);
    const boost::posix_time::ptime after = boost::posix_time::microsec_clock::local_time();

    const std::string bytes = ReadFile(Path());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x0A\x00", 2));
    EXPECT_EQ(bytes.find(std::string("\x0D\x00", 2)), std::string::npos);

    const std::vector<std::wstring> lines = ReadLogLines(Path());
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring head = L"[info]   [1] tid=" + std::to_wstring(::gettid()) + L" ";
    EXPECT_EQ(lines[0].substr(0, head.size()), head);
    const std::optional<LogLine> line = ParseLogLine(lines[0]);
    ASSERT_TRUE(line);
    EXPECT_LE(before, line->time);
    EXPECT_GE(after, line->time);
    EXPECT_EQ(
        line->text,
        L"[Module Name: CorvaneTest. Function Name: Ns::Class::Method. Line: 55] init kernel. version=11.12.945.9202");
}

TEST_F(LoggerFileTest, EveryLevelGetsItsTagAndIndexesCountFromOne) {
    Create();
    const std::vector<std::pair<std::uint32_t, std::wstring>> levels = {{Logger::LevelDebug, L"[debug] "},
                                                                        {Logger::LevelInfo, L"[info]  "},
                                                                        {Logger::LevelWarning, L"[warn]  "},
                                                                        {Logger::LevelError, L"[ERROR] "},
                                                                        {Logger::LevelFatal, L"[FATAL] "},
                                                                        {2500, L""},
                                                                        {0, L""},
                                                                        {4294967295u, L""}};
    for (const auto& level : levels) Write(level.first, L"level " + std::to_wstring(level.first));

    const std::vector<std::wstring> raw = ReadLogLines(Path());
    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(lines[i].tag, levels[i].second);
        EXPECT_EQ(lines[i].index, i + 1);
        EXPECT_EQ(lines[i].text,
                  Body(L"CorvaneTest", "Ns::Class::Method", 42, L"level " + std::to_wstring(levels[i].first)));
    }
    // A level outside the five has no tag at all: the line starts with the blank before the index.
    EXPECT_EQ(raw[5].substr(0, 5), L" [6] ");
}

TEST_F(LoggerFileTest, ThresholdFiltersAndOnlyWrittenLinesAreCounted) {
    Create(Logger::LevelInfo);
    EXPECT_FALSE(logger_->IsEnabled(1999));
    EXPECT_TRUE(logger_->IsEnabled(Logger::LevelInfo));
    EXPECT_TRUE(logger_->IsEnabled(4294967295u));

    Write(Logger::LevelDebug, L"below");
    EXPECT_FALSE(fs::exists(Path()));
    Write(1999, L"below");
    Write(Logger::LevelInfo, L"at");
    Write(Logger::LevelDebug, L"below");
    Write(Logger::LevelFatal, L"above");

    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].index, 1u);
    EXPECT_EQ(lines[0].text, Body(L"CorvaneTest", "Ns::Class::Method", 42, L"at"));
    EXPECT_EQ(lines[1].index, 2u);
    EXPECT_EQ(lines[1].text, Body(L"CorvaneTest", "Ns::Class::Method", 42, L"above"));
}

TEST_F(LoggerFileTest, EveryCharacterIsUtf16LittleEndian) {
    Create();
    // U+1F600 is outside the Basic Multilingual Plane; U+DCFF stands for the undecodable byte 0xFF of a file name.
    const std::wstring message = L"caf\u00E9 \U0001F600 \u4E2D \xDCFF end";
    Write(Logger::LevelWarning, message);

    const std::string bytes = ReadFile(Path());
    EXPECT_NE(bytes.find(std::string("c\0a\0f\0\xE9\0", 8)), std::string::npos);
    EXPECT_NE(bytes.find(std::string(" \0\x3D\xD8\x00\xDE \0", 8)), std::string::npos) << "no surrogate pair";
    EXPECT_NE(bytes.find(std::string(" \0\x2D\x4E \0", 6)), std::string::npos);
    EXPECT_NE(bytes.find(std::string(" \0\xFF\xDC \0", 6)), std::string::npos);

    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, Body(L"CorvaneTest", "Ns::Class::Method", 42, message));
}

TEST_F(LoggerFileTest, ComponentAndFunctionKeepTheirText) {
    Create();
    logger_->Write(L"Corvane\u00C9", "Ns::Caf\xC3\xA9", 3, Logger::LevelInfo, L"m");
    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, L"[Module Name: Corvane\u00C9. Function Name: Ns::Caf\u00E9. Line: 3] m");
}

// A control character in a message (a file name from outside, say) never breaks the line or reaches a terminal raw:
// each is written as an escape, in the component and the function too, and the line stays one line; text without
// one, backslashes and the characters beyond the controls included, stays as it is.
TEST_F(LoggerFileTest, ControlCharactersAreWrittenEscapedAndTheLineStaysOne) {
    Create();
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"/home/nb/a\nb.com. status=3", L"/home/nb/a\\nb.com. status=3"},
        {L"cr\rtab\tnul" + std::wstring(1, L'\0') + L"end", L"cr\\rtab\\tnul\\x00end"},
        {L"\x1b[31mred\x7f\x01", L"\\x1b[31mred\\x7f\\x01"},
        {L"c1\u0085\u009b line\u2028para\u2029", L"c1\\u0085\\u009b line\\u2028para\\u2029"},
        {L"C:\\path\\n stays caf\u00E9 \u00A0 \U0001F600 \xDCFF",
         L"C:\\path\\n stays caf\u00E9 \u00A0 \U0001F600 \xDCFF"},
    };
    for (const auto& [message, written] : cases) Write(Logger::LevelInfo, message);
    logger_->Write(L"Corvane\nTest", "Ns::\rMethod", 7, Logger::LevelInfo, L"m");

    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i].text, Body(L"CorvaneTest", "Ns::Class::Method", 42, cases[i].second)) << i;
    EXPECT_EQ(lines.back().text, L"[Module Name: Corvane\\nTest. Function Name: Ns::\\rMethod. Line: 7] m");
}

// The parts a run's file was rotated into ("<name less .log>.<n>.log"), oldest first.
std::vector<fs::path> PartsOf(const fs::path& file) {
    const std::string stem = file.stem().string() + ".";
    std::vector<std::pair<std::uint64_t, fs::path>> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        numbered.emplace_back(std::stoull(number), entry.path());
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> parts;
    for (const auto& part : numbered) parts.push_back(part.second);
    return parts;
}

std::vector<std::uint64_t> IndexesIn(const fs::path& file) {
    std::vector<std::uint64_t> indexes;
    for (const LogLine& line : ReadParsedLines(file)) indexes.push_back(line.index);
    return indexes;
}

// The indexes of the run's lines in every file it kept, the parts oldest first and then the file itself.
std::vector<std::uint64_t> KeptIndexes(const fs::path& file) {
    std::vector<std::uint64_t> indexes;
    for (const fs::path& part : PartsOf(file)) {
        const std::vector<std::uint64_t> inPart = IndexesIn(part);
        indexes.insert(indexes.end(), inPart.begin(), inPart.end());
    }
    const std::vector<std::uint64_t> current = IndexesIn(file);
    indexes.insert(indexes.end(), current.begin(), current.end());
    return indexes;
}

// The logger shares its maximum size out among the file and the four parts it keeps.
constexpr std::uint64_t FilesOfARun = 5;

// The size rule of one part: the check comes before a write, a position equal to the part size does not rotate the
// file, a position past it does: a new file at the name starts with a byte-order mark, and what the file held
// becomes the newest part.
struct SizeRuleCase {
    std::int64_t limitFromOneLine;  // the part size relative to the size of a file holding one line
    std::vector<std::vector<std::uint64_t>> indexesAfterEachWrite;
};

class LoggerSizeRule : public LoggerFileTest, public ::testing::WithParamInterface<SizeRuleCase> {};

// Every line below has the same length: same thread, one-digit index, fixed-width time.
std::uint64_t OneLineFileSize() {
    TemporaryFolder reference;
    const boost::shared_ptr<Logger::ILogger> logger =
        Logger::LoggerImpl::Create(reference.Path(), L"CorvaneTest", 0, 1 << 20);
    logger->Write(L"CorvaneTest", "Ns::Class::Method", 42, Logger::LevelInfo, L"same length");
    return fs::file_size(static_cast<Logger::LoggerImpl&>(*logger).FilePath());
}

TEST_P(LoggerSizeRule, FileIsRotatedOnlyOncePastItsPartSize) {
    const std::uint64_t oneLine = OneLineFileSize();
    Create(0, FilesOfARun * (oneLine + GetParam().limitFromOneLine));
    for (std::size_t write = 0; write < GetParam().indexesAfterEachWrite.size(); ++write) {
        Write(Logger::LevelInfo, L"same length");
        const std::vector<std::uint64_t> indexes = IndexesIn(Path());
        EXPECT_EQ(indexes, GetParam().indexesAfterEachWrite[write]) << "after write " << write + 1;
        const std::string bytes = ReadFile(Path());
        EXPECT_EQ(bytes.size(), 2 + (oneLine - 2) * indexes.size()) << "stale bytes after write " << write + 1;
        std::vector<std::uint64_t> all(write + 1);
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(KeptIndexes(Path()), all) << "a line lost after write " << write + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, LoggerSizeRule,
                         ::testing::Values(SizeRuleCase{0, {{1}, {1, 2}, {3}, {3, 4}, {5}}},
                                           SizeRuleCase{-1, {{1}, {2}, {3}}},
                                           SizeRuleCase{1, {{1}, {1, 2}, {3}, {3, 4}}}));

// A flood of lines costs the oldest ones only, past the run's first part: the run's files hold the start-up part
// (the first lines, from the first on) and the newest lines, in order and without a gap, within the maximum size
// (each file at most one line past its share), in at most four parts beside the file. The file in use holds the
// writer's lock the logs clean-up respects; the parts hold none, so the clean-up removes them by their age.
TEST_F(LoggerFileTest, AFloodOfLinesKeepsTheStartUpPartAndTheNewestWithinTheMaximumSize) {
    const std::uint64_t oneLine = OneLineFileSize();
    const std::uint64_t partSize = 3 * oneLine;
    Create(0, FilesOfARun * partSize);
    constexpr std::uint64_t Lines = 60;
    for (std::uint64_t line = 0; line < Lines; ++line) Write(Logger::LevelInfo, L"same length");

    const std::vector<fs::path> parts = PartsOf(Path());
    ASSERT_EQ(parts.size(), FilesOfARun - 1);
    std::uint64_t bytes = fs::file_size(Path());
    for (const fs::path& part : parts) {
        EXPECT_LE(fs::file_size(part), partSize + oneLine) << part;
        bytes += fs::file_size(part);
        const int probe = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "a part is no file in use";
        ::close(probe);
    }
    EXPECT_LE(bytes, FilesOfARun * (partSize + oneLine));
    const std::vector<std::uint64_t> startUp = IndexesIn(parts.front());
    ASSERT_FALSE(startUp.empty());
    for (std::size_t i = 0; i < startUp.size(); ++i) EXPECT_EQ(startUp[i], i + 1) << "the start-up part is whole";
    std::vector<std::uint64_t> newest;
    for (std::size_t part = 1; part < parts.size(); ++part) {
        const std::vector<std::uint64_t> inPart = IndexesIn(parts[part]);
        newest.insert(newest.end(), inPart.begin(), inPart.end());
    }
    const std::vector<std::uint64_t> current = IndexesIn(Path());
    newest.insert(newest.end(), current.begin(), current.end());
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back(), Lines);
    EXPECT_GT(newest.front(), startUp.back() + 1) << "the oldest lines after the start-up part go first";
    for (std::size_t i = 1; i < newest.size(); ++i) EXPECT_EQ(newest[i], newest[i - 1] + 1) << "a gap at " << i;
    EXPECT_GE(startUp.size() + newest.size(), (FilesOfARun - 1) * 3) << "every part but the file in use is full";

    const int probe = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), -1) << "the file in use keeps its writer's lock";
    ::close(probe);
    std::size_t entries = 0;
    for (fs::directory_iterator entry(folder_.Path()), end; entry != end; ++entry) ++entries;
    EXPECT_EQ(entries, FilesOfARun) << "nothing else of the run's is left in the folder";
}

// The texts of the lines of a file and of its parts, oldest first.
std::vector<std::wstring> KeptTexts(const fs::path& file) {
    std::vector<std::wstring> texts;
    std::vector<fs::path> files = PartsOf(file);
    files.push_back(file);
    for (const fs::path& each : files)
        if (fs::exists(each))
            for (const LogLine& line : ReadParsedLines(each)) texts.push_back(line.text);
    return texts;
}

std::size_t CountOf(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return static_cast<std::size_t>(std::count_if(
        texts.begin(), texts.end(), [&](const std::wstring& each) { return each.find(text) != std::wstring::npos; }));
}

std::size_t CountEnding(const std::vector<std::wstring>& texts, const std::wstring& end) {
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::wstring& each) {
        return each.size() >= end.size() && each.compare(each.size() - end.size(), end.size(), end) == 0;
    }));
}

// Whatever users write, and however many of them, the program's own lines stay in the run's log: from the first line
// on a user's behalf they are also written to a chain of their own ("<name>.own.log" and its parts), which no user's
// line reaches, within a fifth of the maximum size; the file and its parts keep the rest (the start-up part and two
// more). Root's lines and an administrator's are the program's own.
TEST_F(LoggerFileTest, UsersLinesNeverPushTheProgramsOwnOutOfTheLog) {
    const std::uint64_t oneLine = OneLineFileSize();
    const std::uint64_t maximum = 1000 * oneLine;
    auto& logger = static_cast<Logger::LoggerImpl&>(*Create(0, maximum));
    logger.SetUserLineLimitsForTesting(std::nullopt);
    Write(Logger::LevelInfo, L"start-up");
    const fs::path own = logger.OwnLinesPath();
    EXPECT_EQ(own.filename().string(), Path().stem().string() + ".own.log");
    EXPECT_FALSE(fs::exists(own)) << "no user has written yet";

    constexpr int Rounds = 40;
    for (int round = 0; round < Rounds; ++round) {
        {
            const Logger::LineOwner user{65534u + static_cast<std::uint32_t>(round % 3), 100};
            logger.SwapThreadLineOwner(&user, nullptr);
            for (int line = 0; line < 50; ++line) Write(Logger::LevelInfo, L"a user's line");
        }
        const Logger::LineOwner root{0, 1};
        logger.SwapThreadLineOwner(&root, nullptr);
        Write(Logger::LevelInfo, L"root's line " + std::to_wstring(round));
        const Logger::LineOwner administrator{1000, 2, true};
        logger.SwapThreadLineOwner(&administrator, nullptr);
        Write(Logger::LevelInfo, L"an administrator's line " + std::to_wstring(round));
        logger.SwapThreadLineOwner(nullptr, nullptr);
        Write(Logger::LevelInfo, L"the program's line " + std::to_wstring(round));
    }

    const std::vector<std::wstring> main = KeptTexts(Path());
    const std::vector<std::wstring> kept = KeptTexts(own);
    EXPECT_EQ(CountOf(main, L"start-up"), 1u) << "the start-up part holds the first line";
    EXPECT_LT(CountOf(main, L"root's line "), static_cast<std::size_t>(Rounds)) << "the users' lines rotated it";
    for (int round = 0; round < Rounds; ++round)
        for (const wchar_t* text : {L"root's line ", L"an administrator's line ", L"the program's line "})
            EXPECT_EQ(CountEnding(kept, L"] " + std::wstring(text) + std::to_wstring(round)), 1u)
                << "kept apart: " << std::string(text, text + std::wcslen(text)) << round;
    EXPECT_EQ(CountOf(kept, L"a user's line"), 0u);

    std::uint64_t ownBytes = fs::file_size(own), mainBytes = fs::file_size(Path());
    for (const fs::path& part : PartsOf(own)) ownBytes += fs::file_size(part);
    for (const fs::path& part : PartsOf(Path())) mainBytes += fs::file_size(part);
    EXPECT_LE(ownBytes, maximum / 5 + 4 * oneLine) << "a fifth of the maximum";
    EXPECT_LE(mainBytes, maximum * 4 / 5 + 4 * oneLine) << "four fifths";
    EXPECT_EQ(PartsOf(Path()).size(), FilesOfARun - 2) << "the start-up part and two more";
}

// A user's lines past its budget of a minute are counted, and the count is a line of its own, written at the first
// line after the minute (or when the log closes): every line of the user's is either in the file or counted there.
TEST_F(LoggerFileTest, AUsersLinesPastItsBudgetAreCountedInALineOfTheLog) {
    auto& logger = static_cast<Logger::LoggerImpl&>(*Create(0, 16 << 20));
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    logger.SetClockForTesting(clock);
    logger.SetUserLineLimitsForTesting(Logger::UserLineBudget::Limits{10, 1 << 20});
    const auto flood = [&](int lines) {
        const Logger::LineOwner nobody{65534, 77};
        logger.SwapThreadLineOwner(&nobody, nullptr);
        for (int line = 0; line < lines; ++line) Write(Logger::LevelInfo, L"nobody's line");
        logger.SwapThreadLineOwner(nullptr, nullptr);
    };
    flood(25);
    Write(Logger::LevelInfo, L"the program's line");
    EXPECT_EQ(CountOf(KeptTexts(Path()), L"nobody's line"), 10u);
    clock->Advance(std::chrono::seconds(60));
    Write(Logger::LevelInfo, L"the program's next line");
    flood(12);
    logger.CloseFile();

    const std::vector<std::wstring> texts = KeptTexts(Path());
    EXPECT_EQ(CountOf(texts, L"nobody's line"), 20u);
    EXPECT_EQ(CountOf(texts,
                      L"Left out 15 lines written on behalf of user 65534 in the minute after its first, past "
                      L"its budget of 10 lines and 1048576 bytes a minute; the last from process 77"),
              1u);
    EXPECT_EQ(CountOf(texts, L"Left out 2 lines written on behalf of user 65534"), 1u) << "written at the close";
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts[11].find(L"Left out 15 lines"), std::wstring::npos)
        << "written before the first line after the minute";
}

// Refusals through the logger: the first of a user's minute for what was refused, the count of the rest once it is
// over.
TEST_F(LoggerFileTest, ARefusalIsWrittenOnceAMinuteWithTheCountOfTheRest) {
    auto& logger = static_cast<Logger::LoggerImpl&>(*Create(0, 16 << 20));
    for (int refusal = 0; refusal < 30; ++refusal)
        logger.WriteRefusal(Logger::LineOwner{65534, 100 + refusal}, "IRpcA::Change", L"CorvaneTest", "Ns::Refuse", 1,
                            Logger::LevelWarning,
                            L"Refused IRpcA::Change from process " + std::to_wstring(100 + refusal));
    logger.CloseFile();
    const std::vector<std::wstring> texts = KeptTexts(Path());
    EXPECT_EQ(CountOf(texts, L"Refused IRpcA::Change from process "), 1u);
    EXPECT_EQ(CountOf(texts,
                      L"Refused IRpcA::Change of user 65534 29 more times in the minute after its first "
                      L"refusal, the last from process 129"),
              1u);
}

// A scope on one thread makes that thread's lines, from any library holding the logger, the user's; other threads,
// the thread within an OwnLines scope and the thread after the scope write the program's own.
TEST_F(LoggerFileTest, LinesOnBehalfOwnTheLinesOfItsThreadAlone) {
    Create(0, 16 << 20);
    auto& logger = static_cast<Logger::LoggerImpl&>(*logger_);
    logger.SetUserLineLimitsForTesting(Logger::UserLineBudget::Limits{1, 1 << 20});
    Logger::LoggerHolder::Instance().Set(logger_);
    {
        const Logger::LinesOnBehalf outer(Logger::LineOwner{65534, 5});
        {
            const Logger::LinesOnBehalf inner(Logger::LineOwner{1000, 6});
            CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"user 1000's first");
            CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"user 1000's second");
        }
        CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"nobody's first");
        std::thread([] { CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"another thread's"); }).join();
        {
            const Logger::OwnLines own;
            CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"the program's within nobody's scope");
        }
        CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"nobody's second");
    }
    CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"the program's after the scope");
    CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"the program's after the scope");
    Logger::LoggerHolder::Instance().Set(nullptr);
    logger.CloseFile();

    const std::vector<std::wstring> texts = KeptTexts(Path());
    EXPECT_EQ(CountOf(texts, L"user 1000's first"), 1u);
    EXPECT_EQ(CountOf(texts, L"user 1000's second"), 0u);
    EXPECT_EQ(CountOf(texts, L"nobody's first"), 1u);
    EXPECT_EQ(CountOf(texts, L"nobody's second"), 0u);
    EXPECT_EQ(CountOf(texts, L"another thread's"), 1u);
    EXPECT_EQ(CountOf(texts, L"the program's after the scope"), 2u);
    const std::vector<std::wstring> own = KeptTexts(logger.OwnLinesPath());
    EXPECT_EQ(CountOf(own, L"another thread's"), 1u);
    EXPECT_EQ(CountOf(own, L"the program's within nobody's scope"), 1u) << "OwnLines makes its lines the program's";
    EXPECT_EQ(CountOf(own, L"nobody's first"), 0u);
    EXPECT_EQ(CountOf(texts, L"nobody's second"), 0u) << "and nobody's scope comes back after it";
}

// Part names can be guessed too: what another user planted at one (a file, a link to a file of someone else's) is
// neither replaced, written through nor removed; the part takes the next name nothing holds.
TEST_F(LoggerFileTest, APartTakesANameNothingHoldsAndNeverFollowsOrReplacesAPlantedOne) {
    TemporaryFolder elsewhere;
    const fs::path precious = elsewhere.Path() / "precious";
    CorvaneTestSupport::WriteFile(precious, "precious");
    // Every write after the first rotates the file.
    Create(0, FilesOfARun * (OneLineFileSize() - 1));
    Write(Logger::LevelInfo, L"same length");
    const std::string stem = (folder_.Path() / Path().stem()).string();
    CorvaneTestSupport::WriteFile(stem + ".1.log", "planted");
    ASSERT_EQ(::symlink(precious.c_str(), (stem + ".2.log").c_str()), 0);
    Write(Logger::LevelInfo, L"same length");
    EXPECT_EQ(IndexesIn(stem + ".3.log"), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(IndexesIn(Path()), (std::vector<std::uint64_t>{2}));
    for (int line = 0; line < 11; ++line) Write(Logger::LevelInfo, L"same length");

    EXPECT_EQ(ReadFile(stem + ".1.log"), "planted");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(stem + ".2.log")));
    EXPECT_EQ(ReadFile(precious), "precious");
    // Twelve rotations made parts 3 to 14, of which the first (the start-up part) and the newest three stay; the
    // planted entries are no parts of the run's and stay as they were.
    EXPECT_EQ(IndexesIn(stem + ".3.log"), (std::vector<std::uint64_t>{1}));
    EXPECT_FALSE(fs::exists(stem + ".4.log"));
    EXPECT_FALSE(fs::exists(stem + ".11.log"));
    EXPECT_EQ(IndexesIn(stem + ".12.log"), (std::vector<std::uint64_t>{10}));
    EXPECT_EQ(IndexesIn(stem + ".14.log"), (std::vector<std::uint64_t>{12}));
    EXPECT_EQ(IndexesIn(Path()), (std::vector<std::uint64_t>{13}));
}

// The logs folder is writable by every user and file names can be guessed: whatever stands at the name before
// the first line (a file, a link to a file, a link to nothing) is never written through, truncated or created.
enum class Planted { RegularFile, LinkToFile, DanglingLink };

class LoggerPlantedName : public LoggerFileTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(LoggerPlantedName, IsNeverWrittenThrough) {
    TemporaryFolder elsewhere;
    const fs::path target = elsewhere.Path() / "precious";
    Create();
    switch (GetParam()) {
        case Planted::RegularFile:
            CorvaneTestSupport::WriteFile(Path(), "planted");
            break;
        case Planted::LinkToFile:
            CorvaneTestSupport::WriteFile(target, "precious");
            ASSERT_EQ(::symlink(target.c_str(), Path().c_str()), 0);
            break;
        case Planted::DanglingLink:
            ASSERT_EQ(::symlink(target.c_str(), Path().c_str()), 0);
            break;
    }
    Write(Logger::LevelFatal, L"first");
    Write(Logger::LevelFatal, L"second");

    switch (GetParam()) {
        case Planted::RegularFile:
            EXPECT_EQ(ReadFile(Path()), "planted");
            break;
        case Planted::LinkToFile:
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path())));
            EXPECT_EQ(ReadFile(target), "precious");
            break;
        case Planted::DanglingLink:
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path())));
            EXPECT_FALSE(fs::exists(target));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LoggerPlantedName,
                         ::testing::Values(Planted::RegularFile, Planted::LinkToFile, Planted::DanglingLink));

TEST_F(LoggerFileTest, LineAfterThePlantedFileIsGoneGoesToAFileOfItsOwn) {
    Create();
    CorvaneTestSupport::WriteFile(Path(), "planted");
    Write(Logger::LevelInfo, L"lost");
    fs::remove(Path());
    Write(Logger::LevelInfo, L"kept");
    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].index, 2u);
}

TEST_F(LoggerFileTest, OpenFileHoldsASharedLockUntilClosed) {
    Create();
    Write(Logger::LevelInfo, L"open");
    const int probe = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(::flock(probe, LOCK_SH | LOCK_NB), 0) << "other readers must not be locked out";
    ::flock(probe, LOCK_UN);

    logger_->CloseFile();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
}

TEST_F(LoggerFileTest, CloseFileEndsTheFileForGood) {
    Create(Logger::LevelInfo);
    Write(Logger::LevelInfo, L"before");
    logger_->CloseFile();
    EXPECT_TRUE(logger_->IsEnabled(Logger::LevelInfo));
    EXPECT_FALSE(logger_->IsEnabled(Logger::LevelDebug));
    Write(Logger::LevelInfo, L"after");
    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, Body(L"CorvaneTest", "Ns::Class::Method", 42, L"before"));

    fs::remove(Path());
    Write(Logger::LevelFatal, L"after removal");
    logger_->CloseFile();
    EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(LoggerFileTest, ConcurrentWritersNeverInterleaveAndIndexesRiseInFileOrder) {
    // Large enough that every line stays in the one file.
    Create(0, 16 << 20);
    const int threads = 8;
    const int linesPerThread = 250;
    std::vector<std::thread> writers;
    std::vector<long> threadIds(threads);
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            threadIds[t] = ::gettid();
            for (int i = 0; i < linesPerThread; ++i)
                logger_->Write(L"CorvaneTest", "Writer", static_cast<std::uint64_t>(t), Logger::LevelInfo,
                               L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L" \U0001F600");
        });
    }
    for (auto& writer : writers) writer.join();

    const std::vector<LogLine> lines = ReadParsedLines(Path());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * linesPerThread));
    const std::wregex body(
        LR"(^\[Module Name: CorvaneTest\. Function Name: Writer\. Line: ([0-9]+)\] thread ([0-9]+) line ([0-9]+) )"
        L"\U0001F600$");
    std::vector<int> nextLine(threads, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].index, i + 1);
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(lines[i].text, match, body)) << "line " << i + 1;
        const int t = std::stoi(match[2]);
        ASSERT_EQ(std::stoi(match[1]), t);
        ASSERT_LT(t, threads);
        EXPECT_EQ(lines[i].thread, threadIds[t]);
        EXPECT_EQ(std::stoi(match[3]), nextLine[t]++) << "a thread's lines out of order";
    }
    EXPECT_EQ(std::set<long>(threadIds.begin(), threadIds.end()).size(), static_cast<std::size_t>(threads));
}

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(LoggerFileTest, MissingFoldersAreCreatedWithTheirModesWhateverTheUmask) {
    const ScopedUmask umask(077);
    const fs::path logs = folder_.Path() / "Tallomir" / "Corvane 11" / "Logs";
    Create(0, 1 << 20, logs);
    EXPECT_EQ(ModeOf(folder_.Path() / "Tallomir"), 0700u);
    EXPECT_EQ(ModeOf(folder_.Path() / "Tallomir" / "Corvane 11"), 0700u);
    EXPECT_EQ(ModeOf(logs), 0700u) << "a log folder is its writer's alone";
    Write(Logger::LevelInfo, L"x");
    EXPECT_EQ(ReadParsedLines(Path()).size(), 1u);
}

TEST_F(LoggerFileTest, ExistingFoldersKeepTheirModes) {
    const fs::path logs = folder_.Path() / "Logs";
    fs::create_directories(logs);
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(logs.c_str(), 0700), 0);
    Create(0, 1 << 20, logs);
    EXPECT_EQ(ModeOf(folder_.Path()), 0711u);
    EXPECT_EQ(ModeOf(logs), 0700u);
    ::chmod(folder_.Path().c_str(), 0755);
}

TEST_F(LoggerFileTest, FolderThatCannotBeMadeLosesLinesQuietly) {
    CorvaneTestSupport::WriteFile(folder_.Path() / "file", "not a folder");
    EXPECT_NO_THROW(Create(0, 1 << 20, folder_.Path() / "file" / "Logs"));
    EXPECT_NO_THROW(Write(Logger::LevelFatal, L"lost"));
    EXPECT_FALSE(fs::exists(Path()));
}

// A file whose name no longer leads to it (its owner moved it; the folder is sticky, so no other user can) is not
// rotated but starts over in place: a link planted at the name is never followed or replaced, so the file it names
// keeps its bytes while the lines go on in the logger's own, and the rotation leaves nothing of its own behind.
TEST_F(LoggerFileTest, AFileMovedFromItsNameStartsOverAndTheNameIsNeverReopened) {
    TemporaryFolder elsewhere;
    const fs::path precious = elsewhere.Path() / "precious";
    CorvaneTestSupport::WriteFile(precious, "precious");
    Create(0, 64);
    // Every line is longer than the limit: each write after the first starts the file over.
    Write(Logger::LevelInfo, L"first");
    const fs::path moved = folder_.Path() / "moved.log";
    fs::rename(Path(), moved);
    ASSERT_EQ(::symlink(precious.c_str(), Path().c_str()), 0);
    Write(Logger::LevelInfo, L"second");
    Write(Logger::LevelInfo, L"third");

    EXPECT_EQ(ReadFile(precious), "precious");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path())));
    std::vector<std::uint64_t> indexes;
    for (const LogLine& line : ReadParsedLines(moved)) indexes.push_back(line.index);
    EXPECT_EQ(indexes, (std::vector<std::uint64_t>{3})) << "started over in the open file";
    std::size_t entries = 0;
    for (fs::directory_iterator entry(folder_.Path()), end; entry != end; ++entry) ++entries;
    EXPECT_EQ(entries, 2u) << "the moved file and the planted link alone";
}

// What a program running as root writes (the paths it scanned, for one) is for root alone.
TEST_F(LoggerFileTest, FileOfARootProgramIsReadableByRootAlone) {
    const ScopedUmask umask(0);
    Create();
    Write(Logger::LevelInfo, L"x");
    EXPECT_EQ(ModeOf(Path()), ::geteuid() == 0 ? 0600u : 0644u);
}

TEST_F(LoggerFileTest, HolderWritesUntilTheOwnerDropsTheLogger) {
    Create();
    Logger::LoggerHolder::Instance() = logger_;
    CORVANE_LOG(L"CorvaneTest", Logger::LevelInfo, L"through the holder " << 1);
    const fs::path path = Path();
    logger_.reset();
    EXPECT_FALSE(Logger::LoggerHolder::Instance().IsEnabled(Logger::LevelFatal));
    CORVANE_LOG(L"CorvaneTest", Logger::LevelFatal, L"after the logger is gone");
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());

    const std::vector<LogLine> lines = ReadParsedLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(L"Function Name: "), std::wstring::npos);
    EXPECT_NE(lines[0].text.find(L"] through the holder 1"), std::wstring::npos);
}

struct LevelVariableCase {
    std::optional<std::string> value;
    std::uint32_t threshold;
};

class LoggerLevelVariable : public ::testing::TestWithParam<LevelVariableCase> {};

TEST_P(LoggerLevelVariable, MapsExactNamesOnly) {
    const CorvaneTestSupport::ScopedEnvironment level("CORVANE_LOG_LEVEL", GetParam().value);
    EXPECT_EQ(Logger::ThresholdFromEnvironment(), GetParam().threshold);
}

INSTANTIATE_TEST_SUITE_P(Values, LoggerLevelVariable,
                         ::testing::Values(LevelVariableCase{std::nullopt, 2000}, LevelVariableCase{"", 2000},
                                           LevelVariableCase{"Debug", 1000}, LevelVariableCase{"debug", 2000},
                                           LevelVariableCase{"DEBUG", 2000}, LevelVariableCase{" Debug", 2000},
                                           LevelVariableCase{"Debug ", 2000}, LevelVariableCase{"Info", 2000},
                                           LevelVariableCase{"Warning", 3000}, LevelVariableCase{"Warn", 2000},
                                           LevelVariableCase{"Error", 4000}, LevelVariableCase{"Fatal", 5000},
                                           LevelVariableCase{"FATAL", 2000}, LevelVariableCase{"1000", 2000}));

TEST(LoggerMaximumSize, IsLargerOnlyWhenDebugging) {
    EXPECT_EQ(Logger::MaximumSizeFor(1000), 104857600u);
    for (std::uint32_t threshold : {0u, 999u, 1001u, 2000u, 3000u, 4000u, 5000u})
        EXPECT_EQ(Logger::MaximumSizeFor(threshold), 20971520u) << threshold;
}

// A user's program logs in the user's own state folder, never in the service's data folder, at the environment's level.
TEST(ProgramLogger, WritesIntoTheUsersOwnLogsFolderAtTheEnvironmentsLevel) {
    const CorvaneTestSupport::ScopedEnvironment level("CORVANE_LOG_LEVEL", std::string("Fatal"));
    boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(L"CorvaneProgramLoggerTest");
    ASSERT_TRUE(logger);
    EXPECT_EQ(Logger::LoggerHolder::Instance().Get(), logger);
    EXPECT_EQ(Logger::LogFolder(), fs::path(std::getenv("XDG_STATE_HOME")) / "Tallomir" / "Corvane 11" / "Logs");
    EXPECT_EQ(ModeOf(Logger::LogFolder()), 0700u);
    EXPECT_EQ(Logger::ServiceLogFolder(),
              fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Logs");

    CORVANE_LOG(L"CorvaneProgramLoggerTest", Logger::LevelError, L"not written");
    CORVANE_LOG(L"CorvaneProgramLoggerTest", Logger::LevelFatal, L"written");
    const fs::path path = static_cast<Logger::LoggerImpl&>(*logger).FilePath();
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
    logger.reset();

    EXPECT_EQ(path.parent_path(), Logger::LogFolder());
    const std::vector<LogLine> lines = ReadParsedLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, L"[FATAL] ");
    EXPECT_NE(lines[0].text.find(L"] written"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(Logger::ServiceLogFolder()));
}

// What the user's programs left in their folders is theirs to clear: each start removes the logs and crash reports
// older than the hours they are kept, by the clock it is given, and what is newer stays.
TEST(ProgramLogger, AProgramsStartRemovesTheUsersOldLogsAndCrashReports) {
    const CorvaneTestSupport::TemporaryFolder state;
    const CorvaneTestSupport::ScopedEnvironment home("XDG_STATE_HOME", state.Path().string());
    const fs::path folder = state.Path() / "Tallomir" / "Corvane 11";
    CorvaneTestSupport::WriteFile(folder / "Logs" / "earlier.log", "an earlier run's");
    CorvaneTestSupport::WriteFile(folder / "CrashDumps" / "earlier.txt", "an earlier crash");
    struct statx status {};
    const boost::posix_time::ptime created =
        FileSystemHelper::EntryCreationTime(AT_FDCWD, (folder / "Logs" / "earlier.log").c_str(), status);
    ASSERT_FALSE(created.is_not_a_date_time());
    CorvaneTestSupport::TestClock clock;
    const auto startAt = [&](const boost::posix_time::time_duration& age) {
        clock.SetNow(TimeHelper::FromUniversalTime(created + age));
        boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(L"CorvaneProgramLoggerTest", clock);
        Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
    };
    startAt(boost::posix_time::hours(Logger::KeptHours - 1));
    EXPECT_TRUE(fs::exists(folder / "Logs" / "earlier.log"));
    EXPECT_TRUE(fs::exists(folder / "CrashDumps" / "earlier.txt"));
    startAt(boost::posix_time::hours(Logger::KeptHours + 1));
    EXPECT_FALSE(fs::exists(folder / "Logs" / "earlier.log"));
    EXPECT_FALSE(fs::exists(folder / "CrashDumps" / "earlier.txt"));
}

}  // namespace
