#include "terminal.h"

#include "quillmere/windows_api.h"

namespace quillmere::cli {

namespace {

bool isConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

/// Gives a console back its mode when the process ends: the mode belongs to the console, which
/// the shell that started us goes on using.
class ConsoleModeRestorer {
public:
    ConsoleModeRestorer(HANDLE console, DWORD mode) : m_console(console), m_mode(mode) {}
    ~ConsoleModeRestorer() { SetConsoleMode(m_console, m_mode); }
    ConsoleModeRestorer(const ConsoleModeRestorer&) = delete;
    ConsoleModeRestorer& operator=(const ConsoleModeRestorer&) = delete;

private:
    HANDLE m_console;
    DWORD m_mode;
};

} // namespace

bool stdoutShowsColour()
{
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0) {
        return false;
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return true;
    }
    // Consoles before Windows 10 do not take the mode and would print the codes as text.
    if (SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        return false;
    }
    static const ConsoleModeRestorer restorer(console, mode);
    return true;
}

bool stderrIsTerminal()
{
    return isConsole(STD_ERROR_HANDLE);
}

std::size_t terminalWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0) {
            return static_cast<std::size_t>(width);
        }
    }
    return 80;
}

} // namespace quillmere::cli
