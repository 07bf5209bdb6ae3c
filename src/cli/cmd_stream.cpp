// list, hex and details: the record views of a program stream.
#include <cstdio>

#include "app/file_commands.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "platform/file.h"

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
    write_stdout(buf_);
    buf_.clear();
    std::fflush(stdout);
  }

 private:
  std::string buf_;
};

// A record named on the command line must lie in the file.
bool record_in_file(CliRun& run, std::uint64_t n) {
  const FileContext& f = run.session.app.file;
  if (n < records_with_bytes(f)) return true;
  if (!f.is_stream())
    std::fprintf(stderr, "quillon %s: record %llu is not in %s (%s)\n", run.command.c_str(),
                 static_cast<unsigned long long>(n), f.path.c_str(),
                 records_with_bytes(f) ? "not a program stream: record 0 shows its first 2048 bytes"
                                       : "it holds no bytes");
  else
    std::fprintf(stderr, "quillon %s: record %llu is not in %s (it has %llu records)\n",
                 run.command.c_str(), static_cast<unsigned long long>(n), f.path.c_str(),
                 static_cast<unsigned long long>(records_with_bytes(f)));
  return false;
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
  // What Open shows for a folder is the disc in it.
  if (!first && !count && !all && !args.has("--json") && is_directory(args.positional[0]))
    return cli_disc(run, args);
  if (!open_input(run, args.positional[0])) return kExitError;
  Session& s = run.session;
  bool json = args.has("--json");
  if (json && !s.app.file.is_stream()) {
    std::fprintf(stderr, "quillon list: --json lists the records of a program stream only\n");
    return kExitError;
  }
  // An IFO lists as its contents page, and a page that is none or is cut exits 1 there too.
  if (s.app.file.kind == FileKind::ifo) return cli_contents(run, args);
  auto list = json ? list_page_json : list_page;
  // What the file said on opening (an odd length) is a warning: the listing goes on.
  if (s.app.file.is_stream() && (first || count || all || json)) {
    std::uint32_t from = first_n.value_or(0);
    if (first && !record_in_file(run, from)) return kExitError;
    if (all) {
      StdoutSink sink;
      s.app.listing.set_sink(&sink);
      bool whole = list(s, from, s.app.file.record_count + 1);
      s.app.listing.set_sink(nullptr);
      return whole ? kExitOk : kExitError;
    }
    std::uint64_t to = std::uint64_t{from} + count_n.value_or(kPageRecords);
    if (!list(s, from, to)) {
      print_listing(s.app.listing);
      return kExitError;
    }
  }
  print_listing(s.app.listing);
  return kExitOk;
}

namespace {

// hex and details: open FILE, make RECORD the current record and show it.
int show_one_record(CliRun& run, const CliArgs& args, void (*show)(Session&, std::uint64_t),
                    bool stream_only) {
  const auto record = parse_count(args.positional[1]);
  if (!record)
    return usage_error(run.command,
                       "RECORD must be a record number, not '" + args.positional[1] + "'");
  if (!open_input(run, args.positional[0])) return kExitError;
  const FileContext& f = run.session.app.file;
  if (stream_only && !f.is_stream()) {
    std::fprintf(stderr, "quillon %s: %s is not a program stream; %s\n", run.command.c_str(),
                 f.path.c_str(),
                 f.kind == FileKind::ifo ? "'quillon table FILE PREFIX' shows an IFO table"
                                         : "'quillon list FILE' shows it");
    return kExitError;
  }
  if (!record_in_file(run, *record)) return kExitError;
  show(run.session, *record);
  print_listing(run.session.app.listing);
  return kExitOk;
}

}  // namespace

int cli_hex(CliRun& run, const CliArgs& args) {
  return show_one_record(run, args, show_hex_of_record, false);
}

int cli_details(CliRun& run, const CliArgs& args) {
  return show_one_record(run, args, show_details_of_record, true);
}

}  // namespace quillon
