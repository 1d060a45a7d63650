#include "support/testSupport.h"

#include "shaders/fileAccess.h"

#include <atomic>
#include <filesystem>
#include <fstream>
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
