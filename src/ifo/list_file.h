#pragma once
// The IFO list file of the command in hand. It lives in memory in
// IfoState::list_file (a ProfileFile: case-insensitive sections and keys in
// the order first written, a rewrite replaces in place, values cut to 255
// characters) and on disk at IfoState::list_file_path.
//
// Life of one command:
//   disassembly:  start_list_file(c, path); disassemble_<t>... ; save_list_file(c)
//   assembly:     load_list_file(c, path);  assemble_<t>...    (nothing saved)
// A list file is loaded once and saved once, atomically, so a disassembly that
// stops part way leaves no half-written file under the chosen name.
//
// Lookups: a key that is absent, or whose value begins with "$", is missing
// (nullopt). The readers report a missing key with report_missing: a message
// box whose text is the key as looked up and whose caption names the table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ifo/ifo_context.h"
#include "platform/output_file.h"
#include "platform/profile_file.h"

namespace quillon {

// The default a lookup starts from; a value beginning with it counts as missing.
inline constexpr std::string_view kMissingMarker = "$";

// Sets the list file path and empties the in-memory file, as a disassembly
// that begins by deleting the old file. Nothing touches the disk until save.
void start_list_file(IfoContext& c, const std::string& path);
// Sets the list file path and reads it. A file that does not exist loads as
// empty (every key then reads as missing); false only when it exists but
// cannot be read.
bool load_list_file(IfoContext& c, const std::string& path);
// Writes the in-memory file to the list file path through OutputFile, with the
// caller's policy (the command adds the open IFO file as an input and allows
// "-" for standard output); the message when it failed.
OutputResult save_list_file(IfoContext& c, const OutputPolicy& policy = {});

// Appends the section and key when new, else replaces the value in place.
void put_value(IfoContext& c, std::string_view section, std::string_view key,
               std::string_view value);
// Appends the key even when the section has it (ProfileFile::add).
void add_value(IfoContext& c, std::string_view section, std::string_view key,
               std::string_view value);
void put_valuef(IfoContext& c, std::string_view section, std::string_view key, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// The number in decimal, as "%d" writes a signed field and "%u" an unsigned one.
void put_decimal(IfoContext& c, std::string_view section, std::string_view key, std::int64_t value);

// One section written key after key: found (or appended) at the first key, not at each.
class SectionWriter {
 public:
  SectionWriter(IfoContext& c, std::string_view section) : c_(c), name_(section) {}
  void put(std::string_view key, std::string_view value);
  void put_decimal(std::string_view key, std::int64_t value);

 private:
  static constexpr std::size_t kNotYet = static_cast<std::size_t>(-1);
  IfoContext& c_;
  std::string_view name_;
  std::size_t number_ = kNotYet;
};

// The value (at most 255 characters), or nullopt when the key is missing.
std::optional<std::string> lookup_value(const ProfileFile& list, std::string_view section,
                                        std::string_view key);
std::optional<std::string> lookup_value(const IfoContext& c, std::string_view section,
                                        std::string_view key);

// lookup_value without a copy of the value: the view lasts until the list file next changes.
std::optional<std::string_view> lookup_view(const ProfileFile& list, std::string_view section,
                                            std::string_view key);
std::optional<std::string_view> lookup_view(const IfoContext& c, std::string_view section,
                                            std::string_view key);
// lookup_or_report without a copy of the value: the view lasts until the list
// file next changes (a table's fields are read one after another, each once).
std::optional<std::string_view> lookup_view_or_report(IfoContext& c, std::string_view section,
                                                      std::string_view key,
                                                      std::string_view caption);

// Where a report is: "[section]", and for a chain's section which chain it is
// ("[vtsm_lu01_02], menu chain 2 of language unit 1").
std::string section_place(std::string_view section);
// The message box for a missing key: "KEY in [section]" (with the chain, as
// section_place), the table's caption ("Statement missing in vtsi_mat", ...),
// an OK button. One caption serves several sections (every chain's reports
// say "vts_pgcit"), so the text names the place.
void report_missing(IfoContext& c, std::string_view section, std::string_view key,
                    std::string_view caption);
// lookup_value, reporting the key with the caption when it is missing.
std::optional<std::string> lookup_or_report(IfoContext& c, std::string_view section,
                                            std::string_view key, std::string_view caption);
// The message box for a value that is not of the form its key is read in:
// "In [section] the value V of KEY is not a number", caption "Syntax error!".
void report_bad_value(IfoContext& c, std::string_view section, std::string_view key,
                      std::string_view value);
// A list counted by its keys ends at the first missing number; keys of its
// pattern "<head><number><tail>" numbered above last would be dropped without
// a word (one mistyped key truncates the list). One message names the missing
// key, how many keys are left over and the first of them; their count.
std::size_t report_keys_after_gap(IfoContext& c, std::string_view section, std::string_view head,
                                  std::string_view tail, std::size_t last,
                                  std::string_view missing_key);
// The same for any fault of a value: "In [section] the value V of KEY <fault>".
void report_value_fault(IfoContext& c, std::string_view section, std::string_view key,
                        std::string_view value, std::string_view fault);

}  // namespace quillon
