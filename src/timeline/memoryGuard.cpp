#include "timeline/memoryGuard.h"

#include "config/logOutput.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t kMiB = 1024ull * 1024ull;
// Kept free for frames, the driver's own growth and the rest of the machine.
constexpr uint64_t kMarginBytes = 256 * kMiB;

// Plain reads: the guard reads five of these files twice per build, loops included, and a
// stream's set-up cost more than the kernel's work.
std::string readSmallFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    // These files are small; a cap keeps a strange one from being read whole.
    while (text.size() < (1u << 20)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

// The memory cgroup of this process: v2 (one "0::/path" line) or v1 (a "memory" controller).
void readCgroup(MemoryReadings& readings)
{
    std::istringstream lines(readSmallFile("/proc/self/cgroup"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            const std::string dir = "/sys/fs/cgroup" + path;
            const uint64_t limit = cgroupNumber(readSmallFile(dir + "/memory.max"));
            if (limit != 0) {
                readings.cgroupLimit = limit;
                readings.cgroupUsage = cgroupNumber(readSmallFile(dir + "/memory.current"));
                return;
            }
        } else if (controllers == "memory") {
            const std::string dir = "/sys/fs/cgroup/memory" + path;
            uint64_t limit = cgroupNumber(readSmallFile(dir + "/memory.limit_in_bytes"));
            // v1 writes "no limit" as a huge page-rounded number.
            if (limit >= (1ull << 60)) limit = 0;
            if (limit != 0) {
                readings.cgroupLimit = limit;
                readings.cgroupUsage = cgroupNumber(readSmallFile(dir + "/memory.usage_in_bytes"));
                return;
            }
        }
    }
}

uint64_t toMiB(uint64_t bytes) { return bytes / kMiB; }

}  // namespace

uint64_t procValueBytes(const std::string& text, const std::string& name)
{
    size_t at = 0;
    while ((at = text.find(name, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const char* value = text.c_str() + at + name.size();
            char* end = nullptr;
            const unsigned long long kilobytes = std::strtoull(value, &end, 10);
            if (end == value) return 0;
            return static_cast<uint64_t>(kilobytes) * 1024ull;
        }
        at += name.size();
    }
    return 0;
}

uint64_t cgroupNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(begin, &end, 10);
    if (end == begin) return 0;
    return static_cast<uint64_t>(value);
}

std::string memoryShortage(const MemoryReadings& r)
{
    char reason[256];
    // The machine: what is still free for anyone before the kernel starts killing.
    const uint64_t floor = std::max<uint64_t>(kMarginBytes, r.total / 32);
    if (r.total != 0 && r.available < floor) {
        std::snprintf(reason, sizeof reason, "%llu MB left free on this machine",
                      static_cast<unsigned long long>(toMiB(r.available)));
        return reason;
    }
    // The cgroup: its limit kills inside the group whatever the machine has free.
    if (r.cgroupLimit != 0 && r.cgroupUsage + kMarginBytes > r.cgroupLimit) {
        std::snprintf(reason, sizeof reason, "%llu of the %llu MB this process group may use",
                      static_cast<unsigned long long>(toMiB(r.cgroupUsage)),
                      static_cast<unsigned long long>(toMiB(r.cgroupLimit)));
        return reason;
    }
    // A data size limit: past it every allocation fails, in the driver too.
    if (r.dataLimit != 0) {
        const uint64_t margin = std::min(kMarginBytes, r.dataLimit / 4);
        if (r.data + margin > r.dataLimit) {
            std::snprintf(reason, sizeof reason, "%llu of the %llu MB of data this process may use",
                          static_cast<unsigned long long>(toMiB(r.data)),
                          static_cast<unsigned long long>(toMiB(r.dataLimit)));
            return reason;
        }
    }
    return "";
}

MemoryReadings readMemory()
{
    MemoryReadings readings;
    const std::string status = readSmallFile("/proc/self/status");
    readings.resident = procValueBytes(status, "VmRSS:");
    readings.data = procValueBytes(status, "VmData:");
    const std::string meminfo = readSmallFile("/proc/meminfo");
    readings.available = procValueBytes(meminfo, "MemAvailable:");
    readings.total = procValueBytes(meminfo, "MemTotal:");
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        readings.dataLimit = static_cast<uint64_t>(limit.rlim_cur);
    readCgroup(readings);
    return readings;
}

namespace {

bool reportShortage(const MemoryReadings& readings, size_t built, size_t total)
{
    const std::string shortage = memoryShortage(readings);
    if (shortage.empty()) return false;
    logPrintf("[ERROR] Out of memory: the show does not fit (%s, %llu MB in use after %zu of "
              "%zu entries); stopping.\n",
              shortage.c_str(), static_cast<unsigned long long>(toMiB(readings.resident)),
              built, total);
    return true;
}

// The process's peak resident size so far, which the kernel keeps at least as large as the
// current one; 0 when unknown.
uint64_t peakResidentBytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss <= 0) return 0;
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024ull;
}

}  // namespace

bool memoryExhausted(size_t built, size_t total)
{
    // Every 16th instance: a few system calls each, and even the largest programs grow the
    // process by far less than the margin over 16 entries.
    if (built % 16 != 0) return false;
    return reportShortage(readMemory(), built, total);
}

uint64_t rebuildGrowthAllowed(const MemoryReadings& r)
{
    if (r.dataLimit != 0 || r.resident == 0) return 0;
    uint64_t room = UINT64_MAX;
    if (r.total != 0) {
        const uint64_t floor = std::max<uint64_t>(kMarginBytes, r.total / 32);
        room = std::min(room, r.available > floor ? r.available - floor : 0);
    }
    if (r.cgroupLimit != 0) {
        const uint64_t used = r.cgroupUsage + kMarginBytes;
        room = std::min(room, r.cgroupLimit > used ? r.cgroupLimit - used : 0);
    }
    return room == UINT64_MAX ? UINT64_MAX / 2 : room / 2;
}

bool memoryExhausted(RebuildMemoryWatch& watch, size_t built, size_t total)
{
    if (built % 16 != 0) return false;
    if (watch.haveReading) {
        const uint64_t peak = peakResidentBytes();
        if (peak != 0 && peak <= watch.residentAtReading + watch.growthAllowed) return false;
    }
    const MemoryReadings readings = readMemory();
    watch.haveReading = true;
    watch.residentAtReading = readings.resident;
    watch.growthAllowed = rebuildGrowthAllowed(readings);
    return reportShortage(readings, built, total);
}
