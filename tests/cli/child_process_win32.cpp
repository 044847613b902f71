#include "child_process.h"

#include "windows_text.h"

#include "quillmere/windows_api.h"

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <thread>

namespace quillmere::test {

namespace {

using cli::utf8FromWide;
using cli::wideFromUtf8;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + cli::windowsErrorText(GetLastError()));
}

void closeHandle(HANDLE& handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    handle = nullptr;
}

/// One argument as the C runtime's parser of a command line reads it back: quoted when it holds
/// blanks or quotes, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

bool sameName(std::wstring_view a, std::wstring_view b)
{
    // Windows takes environment names without letter case.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring_view nameOf(std::wstring_view entry)
{
    // "=C:=C:\dir" keeps a drive's current folder: its name starts with the '='.
    return entry.substr(0, entry.find(L'=', 1));
}

/// This process's environment with `changes` applied, as the block CreateProcessW takes:
/// "name=value" entries sorted by name without letter case, each ended by a NUL, then one more.
std::wstring buildEnvironment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::wstring> changedNames;
    for (const auto& change : changes) {
        changedNames.push_back(wideFromUtf8(change.first));
    }
    std::vector<std::wstring> entries;
    wchar_t* const block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view name = nameOf(entry);
        if (std::none_of(changedNames.begin(), changedNames.end(),
                         [name](const std::wstring& changed) { return sameName(name, changed); })) {
            entries.emplace_back(entry);
        }
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes) {
        if (value) {
            entries.push_back(wideFromUtf8(name + "=" + *value));
        }
    }
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        const auto left = nameOf(a);
        const auto right = nameOf(b);
        return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                    static_cast<int>(right.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring result;
    for (const auto& entry : entries) {
        result += entry;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

/// Reads `pipe` to its end into `target`.
void drain(HANDLE pipe, std::string& target)
{
    char buffer[65536];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) != 0 && count > 0) {
        target.append(buffer, count);
    }
}

} // namespace

struct Child::Process {
    PROCESS_INFORMATION info{};
    HANDLE out = nullptr; ///< reading end of standard output's pipe
    HANDLE err = nullptr; ///< reading end of standard error's pipe
};

Child::Child(const ChildLaunch& launch) : m_process(std::make_unique<Process>())
{
    if (launch.terminal) {
        throw std::logic_error("a pseudo-terminal is only available on POSIX");
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outWrite = nullptr;
    HANDLE errWrite = nullptr;
    if (CreatePipe(&m_process->out, &outWrite, &inherited, 0) == 0 ||
        CreatePipe(&m_process->err, &errWrite, &inherited, 0) == 0) {
        fail("CreatePipe");
    }
    // Only the child's ends are inherited: a reading end left open in the child would keep its own
    // pipe from ever breaking.
    SetHandleInformation(m_process->out, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_process->err, HANDLE_FLAG_INHERIT, 0);
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    HANDLE outputFile = nullptr;
    if (!launch.stdoutFile.empty()) {
        outputFile = CreateFileW(wideFromUtf8(launch.stdoutFile).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
        if (outputFile == INVALID_HANDLE_VALUE) {
            fail("open " + launch.stdoutFile);
        }
        closeOutput();
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outputFile != nullptr ? outputFile : outWrite;
    startup.hStdError = errWrite;

    const std::wstring program = wideFromUtf8(launch.program);
    std::wstring commandLine = quoted(program);
    for (const auto& argument : launch.args) {
        commandLine += L' ';
        commandLine += quoted(wideFromUtf8(argument));
    }
    std::wstring environment = buildEnvironment(launch.env);
    // Wine now and then refuses to start a program with an internal error when it is busy.
    // Nothing has run then, so a few more tries are safe.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &m_process->info);
        startError = GetLastError();
        if (started != 0 || startError != ERROR_INTERNAL_ERROR) {
            break;
        }
        Sleep(100);
    }
    closeHandle(outWrite);
    closeHandle(errWrite);
    closeHandle(input);
    closeHandle(outputFile);
    if (started == 0) {
        SetLastError(startError);
        fail("CreateProcessW " + launch.program);
    }
    closeHandle(m_process->info.hThread);
}

Child::~Child()
{
    if (!m_process) {
        return;
    }
    if (m_process->info.hProcess != nullptr) {
        TerminateProcess(m_process->info.hProcess, 1);
        WaitForSingleObject(m_process->info.hProcess, INFINITE);
        closeHandle(m_process->info.hProcess);
    }
    closeHandle(m_process->out);
    closeHandle(m_process->err);
}

int Child::pid() const
{
    return static_cast<int>(m_process->info.dwProcessId);
}

void Child::closeOutput()
{
    closeHandle(m_process->out);
}

void Child::closeErrorOutput()
{
    closeHandle(m_process->err);
}

ChildOutput Child::finish()
{
    ChildOutput output;
    // Both pipes at once: a child that fills one while nobody reads it would wait for ever.
    std::thread errorReader;
    if (m_process->err != nullptr) {
        errorReader = std::thread(drain, m_process->err, std::ref(output.err));
    }
    if (m_process->out != nullptr) {
        drain(m_process->out, output.out);
    }
    if (errorReader.joinable()) {
        errorReader.join();
    }
    closeOutput();
    closeErrorOutput();

    WaitForSingleObject(m_process->info.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(m_process->info.hProcess, &code) == 0) {
        fail("GetExitCodeProcess");
    }
    closeHandle(m_process->info.hProcess);
    output.exitCode = static_cast<int>(code);
    return output;
}

ChildOutput runChild(const ChildLaunch& launch)
{
    Child child(launch);
    return child.finish();
}

} // namespace quillmere::test
