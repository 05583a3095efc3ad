#pragma once
// Reading what the report program writes on its standard output: one JSON
// object per line. The program runs a word processor on documents from
// outside, so its output is read as untrusted: lines are bounded, every field
// is checked, and anything unexpected ends the conversation as a protocol
// error instead of being guessed at.
#include <cstddef>
#include <string>
#include <vector>

namespace report {

struct ReplyEvent {
    enum class Kind { Progress, Phase, Done, Failed };
    Kind Type = Kind::Done;
    int Percent = 0;        // Progress: 0..100
    std::string Label;      // Phase: its label; Failed: the reason
    long long Ms = 0;       // Phase: milliseconds, 0 and up
    // Failed because the word processor itself ended: how it ended; else empty.
    std::string OfficeEnded;
};

class ReplyReader {
public:
    // Longest line taken; a longer one is a protocol error.
    static constexpr std::size_t MaxLine = 64 * 1024;
    // Longest reason or label kept.
    static constexpr std::size_t MaxText = 2000;

    // Takes the next bytes and returns the events of the lines they complete.
    // After a protocol error nothing more is read and Error() tells why.
    std::vector<ReplyEvent> Feed(const char* data, std::size_t size);
    const std::string& Error() const { return error_; }

private:
    void Line(const std::string& line, std::vector<ReplyEvent>& events);

    std::string pending_;
    std::string error_;
};

}  // namespace report
