#pragma once
// The player's log on standard output. Everything the player prints goes through here, so a
// build can be recorded: an instance kept at a loop instead of being built again prints the
// very lines its build printed.

#include <string>

void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it stands.
void logText(const std::string& text);

// While it lives, every log line is also appended to `into`. Recordings nest: each one in
// force receives every line.
class LogRecording {
public:
    explicit LogRecording(std::string& into);
    ~LogRecording();
    LogRecording(const LogRecording&) = delete;
    LogRecording& operator=(const LogRecording&) = delete;

private:
    friend void logText(const std::string& text);
    friend class LogRecordingPause;
    std::string& into_;
    LogRecording* outer_;
};

// While it lives, lines are printed but not recorded: for what the player says once per run
// (a picture entering the texture cache, the music channel opening), which a later build
// does not say again.
class LogRecordingPause {
public:
    LogRecordingPause();
    ~LogRecordingPause();
    LogRecordingPause(const LogRecordingPause&) = delete;
    LogRecordingPause& operator=(const LogRecordingPause&) = delete;

private:
    LogRecording* paused_;
};
