#pragma once
// Runs quillmere-cli (or any program) as a child process with a chosen environment, its
// output captured through pipes or (on POSIX) through a pseudo-terminal. Texts are UTF-8.
// One implementation per system: child_process_posix.cpp, child_process_win32.cpp.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test {

struct ChildOutput {
    int exitCode = -1; ///< the exit status, or -1 when a signal ended the child
    int signal = 0;    ///< the POSIX signal that ended the child, or 0
    std::string out;   ///< standard output (with a terminal: standard output and error together)
    std::string err;   ///< standard error (empty with a terminal)
};

struct ChildLaunch {
    std::vector<std::string> args; ///< arguments after the program name
    /// Environment changes on top of this process's environment: a value sets, nothing unsets.
    std::map<std::string, std::optional<std::string>> env;
    bool terminal = false;  ///< standard output and error on a pseudo-terminal (POSIX only)
    std::string stdoutFile; ///< non-empty: standard output goes to this existing file, not a pipe
    std::string program = QUILLMERE_CLI_PATH;
};

/// A started child; finish() collects its output and waits for it.
class Child {
public:
    explicit Child(const ChildLaunch& launch);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    /// The child's process id.
    int pid() const;
    /// Closes the reading end of the standard output pipe: the child's next write there fails.
    void closeOutput();
    /// The same for standard error.
    void closeErrorOutput();
    /// Reads the output until the child closes it, then waits for the child to end.
    ChildOutput finish();

private:
    struct Process;
    std::unique_ptr<Process> m_process;
};

/// Starts the child and waits for it.
ChildOutput runChild(const ChildLaunch& launch);

} // namespace quillmere::test
