#pragma once
// Small show folders made on the fly, so each test shows exactly the files it depends on.

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes away. Also forgets the process-wide shader pack on both ends, so
// one test's pack never leaks into the next.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute path of a file or directory inside, '/'-separated relative name.
    std::string path(const std::string& relative = "") const;
    // Writes the bytes, creating the directories on the way; returns the absolute path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    std::string makeDir(const std::string& relative) const;

    std::string root;
};

struct ProgramResult {
    int exitCode = -1;
    // Standard output and standard error, interleaved as written.
    std::string output;
};
// Runs a program (argv[0] is its path) in cwd (empty: the current directory) with extra
// environment entries "NAME=value", waits for it and returns what it printed.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                         const std::vector<std::string>& extraEnv = {});
// Path of the built player.
std::string playerBinary();

// Runs fn with standard output captured and returns what it printed.
template <typename Fn>
std::string captureStdout(Fn&& fn);

#include <cstdio>
#include <gtest/gtest.h>

template <typename Fn>
std::string captureStdout(Fn&& fn)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
