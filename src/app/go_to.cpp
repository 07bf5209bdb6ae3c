#include "app/go_to.h"

#include <algorithm>
#include <cstdint>

#include "app/file_commands.h"
#include "platform/format.h"

namespace quillon {

void go_to_command(Session& s) {
  FileContext& f = s.app.file;
  if (!f.is_open()) {
    s.shell.status("Go To moves through the records of an open program stream: open a .VOB file");
    return;
  }
  if (!f.is_stream()) {
    s.shell.status(
        format("Go To moves through records; %s has none (its lines scroll with the "
               "list's own bar)",
               f.file_name.c_str()));
    return;
  }
  if (f.record_count == 0) {
    s.shell.status(format("Go To: %s holds no whole record", f.file_name.c_str()));
    return;
  }
  const long long last = static_cast<long long>(f.record_count) - 1;
  long long n = static_cast<long long>(
      f.hex_mode || f.details_mode ? f.current_record : f.current_record - kPageRecords);
  n = std::clamp(n, 0LL, last);
  if (!s.shell.ask_number("Go To", format("Record number (0 to %lld):", last), n, 0, last)) return;
  go_to_record(s, n);
}

bool go_to_record(Session& s, long long record) {
  FileContext& f = s.app.file;
  if (!f.is_open() || !f.is_stream()) return false;
  if (record < 0 || record >= static_cast<long long>(f.record_count)) {
    s.shell.message_box(format("Record %lld is not in this file; it has %llu records", record,
                               static_cast<unsigned long long>(f.record_count)),
                        "Go To", MessageType::ok);
    return false;
  }
  const auto n = static_cast<std::uint64_t>(record);
  auto thumb = [](std::uint64_t r) {
    return static_cast<std::int32_t>(
        std::clamp<std::uint64_t>(r / kPageRecords, 1, std::uint64_t{INT32_MAX}));
  };
  if (f.hex_mode || f.details_mode) {
    f.current_record = n;
    f.thumb_position = thumb(n);
  } else {
    // The window of 16 that ends on the page holding n; near the end of the
    // file it stops at the last record, as line moves do.
    std::uint64_t end = (n / kPageRecords + 1) * kPageRecords;
    end = std::max<std::uint64_t>(kPageRecords, std::min(end, f.record_count));
    f.current_record = end;
    f.thumb_position = thumb(end);
  }
  show_current_view(s);
  // The record gone to is the one chosen, for HEX and Details.
  if (!f.hex_mode && !f.details_mode) select_record_line(s, n);
  return true;
}

}  // namespace quillon
