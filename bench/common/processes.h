#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// Starts `path` with the bench's environment plus `extra`; the child dies
// with the bench. Returns its pid.
pid_t Spawn(const std::string &path, const std::vector<std::string> &args,
            const std::map<std::string, std::string> &extra, bool quiet);

// Runs `path` to its end and gives what it wrote to its standard output;
// `status` is its exit status, or -1 if it did not end normally.
std::string Output(const std::string &path, const std::vector<std::string> &args,
                   const std::map<std::string, std::string> &extra, int &status);

// Ends a child with SIGTERM (SIGKILL after 5 s) and reaps it.
void Stop(pid_t pid);

// The peak resident set of the running program in KiB (VmHWM). Unlike
// the rusage of a reaped child it leaves out the forked bench before exec.
long PeakResidentKiB(pid_t pid);

bool Running(pid_t pid);
// Once Running has found the child gone: how it ended, e.g. "status 1" or
// "signal 11"; empty while it runs.
std::string EndOf(pid_t pid);

// Context switches, voluntary and not, of all the process's threads.
long ContextSwitches(pid_t pid);

// One busy-looping process per core but one, until destroyed.
class CpuHogs {
public:
    explicit CpuHogs(int count);
    ~CpuHogs();
    CpuHogs(const CpuHogs &) = delete;
    CpuHogs &operator=(const CpuHogs &) = delete;

private:
    std::vector<pid_t> pids;
};

} // namespace bench
