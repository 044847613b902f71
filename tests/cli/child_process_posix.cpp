/*
 * Starts a program with posix_spawn and gathers what it prints until it ends. The constructor sets
 * up either two pipes or one pseudo-terminal, and keeps the reading descriptors and the process id
 * in Process. finish() then polls those descriptors to their end and reaps the child. The closing
 * methods may come between the two, and finish() skips whatever they closed. The destructor kills
 * a child that has not been reaped.
 */
#include "child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::test {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Leaves out inherited entries named in `changes`, then adds those with a value, so a changed name
// appears at most once. With A=1 inherited, a change of A to "2" gives only A=2, and a change
// without a value gives no A.
std::vector<std::string> buildEnvironment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            result.push_back(name + "=" + *value);
        }
    }
    return result;
}

// The result points into the strings of `texts`, which must outlive it unchanged. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

/// Reads what is available on `fd` into `target`; false at end of input.
bool drain(int fd, std::string& target)
{
    char buffer[65536];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
        target.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    // An interrupted read is not the end: true sends the caller back to poll.
    if (count < 0 && errno == EINTR) {
        return true;
    }
    return false; // 0: end of a pipe; EIO: the terminal's other side is closed
}

} // namespace

// -1 means no child to reap or no descriptor to read.
struct Child::Process {
    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    bool terminal = false;
};

Child::Child(const ChildLaunch& launch) : m_process(std::make_unique<Process>())
{
    m_process->terminal = launch.terminal;
    std::vector<std::string> argv = {launch.program};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> envp = buildEnvironment(launch.env);
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    std::string terminalPath;
    if (m_process->terminal) {
        m_process->outFd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_process->outFd < 0 || ::grantpt(m_process->outFd) != 0 || ::unlockpt(m_process->outFd) != 0) {
            fail("pseudo-terminal");
        }
        terminalPath = ::ptsname(m_process->outFd);
        posix_spawn_file_actions_addopen(&actions, 1, terminalPath.c_str(), O_RDWR | O_NOCTTY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // This descriptor was opened without close-on-exec, so the child has to close its copy
        // explicitly.
        posix_spawn_file_actions_addclose(&actions, m_process->outFd);
    } else {
        // Close-on-exec keeps the original pipe ends out of the program, while the dup2 copies on
        // 1 and 2 stay open. A reading end left in the child would keep its writes from failing
        // after closeOutput().
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
            fail("pipe");
        }
        if (launch.stdoutFile.empty()) {
            posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        } else {
            // With neither O_CREAT nor O_TRUNC, a missing file is not created and old content is
            // not cut.
            posix_spawn_file_actions_addopen(&actions, 1, launch.stdoutFile.c_str(), O_WRONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        m_process->outFd = outPipe[0];
        m_process->errFd = errPipe[0];
        if (!launch.stdoutFile.empty()) {
            closeOutput();
        }
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Signals ignored in this process would stay ignored in the child across exec, so these four
    // go back to their default action.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const int status = ::posix_spawn(&m_process->pid, argv.front().c_str(), &actions, &attributes, argvPointers.data(),
                                     envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process holds a writing end, finish() would never see the end of that pipe.
    if (!m_process->terminal) {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
    }
    if (status != 0) {
        // posix_spawn returns its error number, whereas fail() reads errno.
        errno = status;
        fail("posix_spawn " + argv.front());
    }
}

Child::~Child()
{
    if (!m_process) {
        return;
    }
    if (m_process->pid > 0) {
        ::kill(m_process->pid, SIGKILL);
        ::waitpid(m_process->pid, nullptr, 0);
    }
    if (m_process->outFd >= 0) {
        ::close(m_process->outFd);
    }
    if (m_process->errFd >= 0) {
        ::close(m_process->errFd);
    }
}

int Child::pid() const
{
    return m_process->pid;
}

void Child::closeOutput()
{
    if (m_process->outFd >= 0) {
        ::close(m_process->outFd);
    }
    m_process->outFd = -1;
}

void Child::closeErrorOutput()
{
    if (m_process->errFd >= 0) {
        ::close(m_process->errFd);
    }
    m_process->errFd = -1;
}

ChildOutput Child::finish()
{
    ChildOutput output;
    bool outOpen = m_process->outFd >= 0;
    bool errOpen = m_process->errFd >= 0;
    // Waiting on both descriptors together keeps the child from blocking on a full pipe that
    // nobody reads.
    while (outOpen || errOpen) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen) {
            fds[count++] = {m_process->outFd, POLLIN, 0};
        }
        if (errOpen) {
            fds[count++] = {m_process->errFd, POLLIN, 0};
        }
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("poll");
        }
        for (nfds_t i = 0; i < count; ++i) {
            // A hang-up counts as well as data: the read then fetches what is left or reports the
            // end.
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == m_process->outFd) {
                outOpen = drain(m_process->outFd, output.out);
            } else {
                errOpen = drain(m_process->errFd, output.err);
            }
        }
    }
    int status = 0;
    while (::waitpid(m_process->pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    // Once reaped, the id may go to another process, so the destructor must not signal it.
    m_process->pid = -1;
    if (WIFEXITED(status)) {
        output.exitCode = WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        output.signal = WTERMSIG(status);
    }
    return output;
}

ChildOutput runChild(const ChildLaunch& launch)
{
    Child child(launch);
    return child.finish();
}

} // namespace quillmere::test
