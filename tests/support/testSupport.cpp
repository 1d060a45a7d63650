#include "support/testSupport.h"

#include "shaders/fileAccess.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() /
        ("lumivista-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(base);
    fs::create_directories(base);
    root = base.string();
    resetShaderPack();
}

TempDir::~TempDir()
{
    std::error_code error;
    fs::remove_all(root, error);
    resetShaderPack();
}

std::string TempDir::path(const std::string& relative) const
{
    return relative.empty() ? root : root + "/" + relative;
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const
{
    const fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string TempDir::makeDir(const std::string& relative) const
{
    fs::create_directories(path(relative));
    return path(relative);
}

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& extraEnv)
{
    ProgramResult result;
    int pipeEnds[2];
    if (argv.empty() || ::pipe(pipeEnds) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        for (const std::string& entry : extraEnv) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string playerBinary()
{
    return std::string(LV_BINARY_DIR) + "/src/app/lumivista";
}
