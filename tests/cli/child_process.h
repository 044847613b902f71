#pragma once
// Runs quillmere-cli (or any program) as a child process with a chosen environment, its
// output captured through pipes or through a pseudo-terminal.

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmere::test {

struct ChildOutput {
    int exitCode = -1; ///< the exit status, or -1 when a signal ended the child
    int signal = 0;    ///< the signal that ended the child, or 0
    std::string out;   ///< standard output (with a terminal: standard output and error together)
    std::string err;   ///< standard error (empty with a terminal)
};

struct ChildLaunch {
    std::vector<std::string> args; ///< arguments after the program name
    /// Environment changes on top of this process's environment: a value sets, nothing unsets.
    std::map<std::string, std::optional<std::string>> env;
    bool terminal = false;  ///< standard output and error on a pseudo-terminal
    std::string stdoutFile; ///< non-empty: standard output goes to this file, not a pipe
    std::string program = QUILLMERE_CLI_PATH;
};

/// A started child; finish() collects its output and waits for it.
class Child {
public:
    explicit Child(const ChildLaunch& launch);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    /// Closes the reading end of the standard output pipe: the child's next write there fails.
    void closeOutput();
    /// The same for standard error.
    void closeErrorOutput();
    ChildOutput finish();

private:
    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    bool m_terminal = false;
};

/// Starts the child and waits for it.
ChildOutput runChild(const ChildLaunch& launch);

} // namespace quillmere::test
