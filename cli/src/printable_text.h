#pragma once
// Text made safe to show to people. A file name may hold any byte but '/' and NUL; printed raw,
// its escape sequences would drive the terminal (set its title, clear it, recolour what follows)
// and its line breaks would forge lines of output. Every human-readable line the CLI prints
// passes through here; --json does not, as JSON escaping keeps it exact and safe already.

#include <string>
#include <string_view>

namespace quillmere::cli {

/// `text` as UTF-8 (invalid sequences become U+FFFD) with each control character written out
/// in one form: tab, line feed and carriage return as `\t`, `\n`, `\r`; every other C0 control
/// (0x00-0x1F), DEL (0x7F) and each byte of a C1 control (U+0080-U+009F, encoded C2 80-C2 9F)
/// as `\xHH` with lower-case hex digits, e.g. ESC as `\x1b`, U+009B as `\xc2\x9b`. Everything
/// else stays, the backslash too, so the result is for reading, not for parsing back.
std::string printableText(std::string_view text);

} // namespace quillmere::cli
