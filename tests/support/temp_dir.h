#pragma once
// A scratch directory removed with everything in it when the test ends.
#include <string>
#include <vector>

#include "support/pack_builder.h"

namespace quillon::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);
// A file made of the records given, in order.
void write_records(const std::string& path, const std::vector<Record>& records);
// Lines of a command's standard output, its exit status and standard error.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult run_command(const std::string& command);

}  // namespace quillon::test
