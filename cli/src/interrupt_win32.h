#pragma once
// The Windows side of InterruptGuard, open to tests: a console event cannot be sent to a test
// program under wine, so the tests call the handler themselves.

namespace quillmere::cli {

/// The console control handler that InterruptGuard installs: Ctrl-C and Ctrl-Break are stop
/// requests and give true; other events (a closed console, a log-off) give false and go on to the
/// next handler.
bool handleConsoleControl(unsigned long event);

} // namespace quillmere::cli
