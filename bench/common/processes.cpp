/*
 * Starts child processes, ends them and reads their figures from /proc. Spawn and Output both fork
 * through Start; the child is later reaped by whichever of Stop, Output and Running waits for it
 * first. Running keeps the wait status it reaps in the map behind Ends, and EndOf puts it into
 * words, so EndOf knows only children that Running has found gone.
 */
#include "processes.h"

#include "clock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// SIGTERM lets a server remove its lock file; the others die of it as well.
void DieWithParent(int signal)
{
    // Called in the child, as a fork clears the setting; it outlasts the execve. The parent meant
    // is the thread that forked, so a child started from a short-lived thread ends with that
    // thread.
    prctl(PR_SET_PDEATHSIG, signal);
}

// The number after "field:" at the start of a line, or 0 if the file or the field is not there.
// The colon check keeps a name from matching a longer one; strtol skips the blanks and stops at
// the unit, so "VmHWM:  1234 kB" gives 1234.
long StatusField(const std::string &file, const std::string &field)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size()
            && line[field.size()] == ':')
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return 0;
}

} // namespace

namespace {

// The bench's environment with `extra` in place of the same names.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!extra.contains(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto &[k, v] : extra) {
        std::string entry = k;
        entry += '=';
        entry += v;
        env.push_back(std::move(entry));
    }
    return env;
}

// Forks a child that runs `path` with `args` and `extra`; `output` (if not
// -1) becomes its standard output, and a quiet one's other output goes.
pid_t Start(const std::string &path, const std::vector<std::string> &args,
            const std::map<std::string, std::string> &extra, bool quiet, int output)
{
    // The arrays are made before the fork, as allocating in the child could hang on a lock that
    // another thread held. They only point into `path`, `args` and `env`, which must stay
    // unchanged until the execve.
    std::vector<std::string> env = EnvironmentWith(extra);
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    argv.reserve(args.size() + 2);
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    envp.reserve(env.size() + 1);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        DieWithParent(SIGTERM);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        // After the quiet redirection, so that a pipe replaces /dev/null as standard output.
        if (output >= 0)
            dup2(output, 1);
        execve(path.c_str(), argv.data(), envp.data());
        std::perror(path.c_str());
        // Reached only if execve failed. _exit leaves out the exit handlers and unwritten buffers
        // copied from the bench; 127 is the shell's status for a command not found.
        _exit(127);
    }
    return pid;
}

} // namespace

pid_t Spawn(const std::string &path, const std::vector<std::string> &args,
            const std::map<std::string, std::string> &extra, bool quiet)
{
    return Start(path, args, extra, quiet, -1);
}

std::string Output(const std::string &path, const std::vector<std::string> &args,
                   const std::map<std::string, std::string> &extra, int &status)
{
    int ends[2];
    // Close-on-exec keeps both ends out of the started program; the copy that dup2 makes as its
    // standard output stays open.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = Start(path, args, extra, true, ends[1]);
    // While the bench held a writing end itself, the read below would never see the end of the
    // output.
    close(ends[1]);
    std::string out;
    char buffer[4096];
    // Read to the end before waiting: a child that fills the pipe blocks until someone reads, and
    // would never exit.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return out;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    const double deadline = Now() + 5000;
    // 0 means still running. The child's pid, or -1 if Running has already reaped it, ends the
    // loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        Nap(2000);
    }
}

long PeakResidentKiB(pid_t pid)
{
    return StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

namespace {

// How each reaped child ended, for EndOf.
std::map<pid_t, int> &Ends()
{
    static std::map<pid_t, int> ends;
    return ends;
}

} // namespace

// Reaps a child that has ended, so its status must be kept here. Later calls get -1 from waitpid
// and still answer false.
bool Running(pid_t pid)
{
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid)
        Ends()[pid] = status;
    return reaped == 0;
}

std::string EndOf(pid_t pid)
{
    const auto end = Ends().find(pid);
    if (end == Ends().end())
        return "";
    const int status = end->second;
    if (WIFEXITED(status))
        return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Sums over the threads alive now; the counts of a thread that has ended are gone from /proc.
long ContextSwitches(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (const dirent *e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string status = tasks + "/" + e->d_name + "/status";
            total += StatusField(status, "voluntary_ctxt_switches")
                     + StatusField(status, "nonvoluntary_ctxt_switches");
        }
        closedir(dir);
    }
    return total;
}

CpuHogs::CpuHogs(int count)
{
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The hog runs no program and has nothing to tidy up, so it is killed outright.
            DieWithParent(SIGKILL);
            for (;;)
                asm volatile(""); // a loop the compiler may not remove
        }
        if (pid > 0)
            pids.push_back(pid);
    }
}

CpuHogs::~CpuHogs()
{
    // All are killed before the first is waited for, so that none runs on meanwhile.
    for (pid_t pid : pids)
        kill(pid, SIGKILL);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}

} // namespace bench
