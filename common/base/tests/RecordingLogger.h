#pragma once

#include "Logger/ILogger.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace LoggerTests {

struct RecordedLine {
    std::wstring component;
    std::string function;
    std::uint64_t line = 0;
    std::uint32_t level = 0;
    std::wstring message;
};

// A logger that keeps what it is given, to see what call sites, holders and modules hand over.
class RecordingLogger final : public Logger::ILogger {
  public:
    using Line = RecordedLine;

    explicit RecordingLogger(std::uint32_t threshold = 0) : threshold_(threshold) {}

    void Write(const std::wstring& component, const std::string& function, std::uint64_t line, std::uint32_t level,
               const std::wstring& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(RecordedLine{component, function, line, level, message});
    }
    bool IsEnabled(std::uint32_t level) override { return level >= threshold_; }
    void CloseFile() override {}

    std::vector<RecordedLine> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The lines at this level whose message contains the text.
    std::vector<RecordedLine> Find(std::uint32_t level, const std::wstring& text) const {
        std::vector<RecordedLine> found;
        for (const RecordedLine& line : Lines())
            if (line.level == level && line.message.find(text) != std::wstring::npos) found.push_back(line);
        return found;
    }
    std::size_t Count(std::uint32_t level, const std::wstring& text) const { return Find(level, text).size(); }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

  private:
    const std::uint32_t threshold_;
    mutable std::mutex mutex_;
    std::vector<RecordedLine> lines_;
};

}  // namespace LoggerTests
