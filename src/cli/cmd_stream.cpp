// list, hex and details: the record views of a program stream.
#include <cstdio>

#include "app/file_commands.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "stream/details.h"
#include "stream/hex_display.h"
#include "stream/record_listing.h"

namespace quillon {

namespace {

// Streams lines to standard output so --all over a large file needs no memory for them.
class StdoutSink : public LineSink {
 public:
  StdoutSink() { buf_.reserve(1 << 20); }
  ~StdoutSink() override { flush(); }
  void line(std::string_view text) override {
    buf_.append(text);
    buf_ += '\n';
    if (buf_.size() >= (1 << 20) - 256) flush();
  }
  void flush() {
    if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), stdout);
    buf_.clear();
    std::fflush(stdout);
  }

 private:
  std::string buf_;
};

// The record named on the command line must lie in the file.
bool check_record(CliRun& run, const std::string& text, std::uint32_t& record) {
  auto n = parse_count(text);
  if (!n) {
    usage_error(run.command, "RECORD must be a record number, not '" + text + "'");
    return false;
  }
  const FileContext& f = run.session.app.file;
  if (f.is_stream() && record_address(f, *n) >= f.handle.length()) {
    std::fprintf(stderr, "quillon %s: record %u is not in %s (it has %llu records)\n",
                 run.command.c_str(), *n, f.path.c_str(),
                 static_cast<unsigned long long>(f.record_count +
                                                 (f.handle.length() % kRecordSize ? 1 : 0)));
    return false;
  }
  record = *n;
  return true;
}

}  // namespace

int cli_list(CliRun& run, const CliArgs& args) {
  auto first = args.value("--first");
  auto count = args.value("--count");
  bool all = args.has("--all");
  if (all && count) return usage_error(run.command, "--count and --all exclude each other");
  std::optional<std::uint32_t> first_n, count_n;
  if (first && !(first_n = parse_count(*first)))
    return usage_error(run.command, "--first needs a record number");
  if (count && !(count_n = parse_count(*count)))
    return usage_error(run.command, "--count needs a number");
  if (!open_input(run, args.positional[0])) return kExitError;
  Session& s = run.session;
  bool json = args.has("--json");
  if (json && !s.app.file.is_stream()) {
    std::fprintf(stderr, "quillon list: --json lists the records of a program stream only\n");
    return kExitError;
  }
  RecordForm form = json ? RecordForm::json : RecordForm::text;
  if (s.app.file.is_stream() && (first || count || all || json)) {
    std::uint32_t from = first_n.value_or(0);
    if (all) {
      StdoutSink sink;
      s.app.listing.set_sink(&sink);
      list_stream_records(s, from, s.app.file.record_count + 1, form);
      s.app.listing.set_sink(nullptr);
      return exit_status(run);
    }
    std::uint64_t to = std::uint64_t{from} + count_n.value_or(kPageRecords);
    list_stream_records(s, from, to, form);
  }
  print_listing(s.app.listing);
  return exit_status(run);
}

namespace {

// hex and details: open FILE, make RECORD the current record and show it.
int show_one_record(CliRun& run, const CliArgs& args, void (*show)(Session&)) {
  if (!parse_count(args.positional[1]))
    return usage_error(run.command, "RECORD must be a record number");
  if (!open_input(run, args.positional[0])) return kExitError;
  std::uint32_t record = 0;
  if (!check_record(run, args.positional[1], record)) return kExitError;
  run.session.app.file.current_record = record;
  show(run.session);
  print_listing(run.session.app.listing);
  return exit_status(run);
}

void show_hex(Session& s) {
  hex_display(s, false);
}

}  // namespace

int cli_hex(CliRun& run, const CliArgs& args) {
  return show_one_record(run, args, show_hex);
}

int cli_details(CliRun& run, const CliArgs& args) {
  return show_one_record(run, args, show_details);
}

}  // namespace quillon
