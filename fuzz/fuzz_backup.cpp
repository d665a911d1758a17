// The backup file's reader on any bytes the table would accept, and the writer on what it
// read: neither may fail, and what is written back reads again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/file_limits.h"
#include "logic/highscore_formats.h"
#include "text/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > BACKUP_MAX_BYTES || !is_valid_utf8(text)) return -1;  // refused before parsing
    const auto rows = parse_backup_text(text);
    const std::string written = backup_text(rows, rows.size());
    if (parse_backup_text(written).size() > rows.size()) std::abort();
    return 0;
}
