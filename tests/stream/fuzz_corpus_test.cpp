// Replays the fuzzers' regression corpora through the very calls the fuzz targets make.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>

#include "../../fuzz/decoder_inputs.h"
#include "stream/decoder_fixtures.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

std::vector<std::string> corpus(const std::string& target) {
  std::string dir = std::string(QUILLON_SOURCE_DIR) + "/fuzz/corpus/" + target;
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return files;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzCorpus, RecordInputs) {
  auto files = corpus("fuzz_records");
  ASSERT_FALSE(files.empty());
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<std::uint8_t> data = read_file(path);
    // Every forced kind but padding writes lines.
    EXPECT_GT(fuzzing::run_record_input(data.data(), data.size()), 9u);
    // And none of them reads a byte beyond the record it was given.
    test::Record rec{};
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), rec.size()), rec.begin());
    for (std::uint32_t t = 1; t <= 8; ++t) test::expect_reads_only_the_record(rec, t, 0xC0);
  }
}

TEST(FuzzCorpus, SupInputs) {
  auto files = corpus("fuzz_sup");
  ASSERT_FALSE(files.empty());
  test::TempDir dir;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<std::uint8_t> data = read_file(path);
    std::size_t lines = fuzzing::run_sup_input(data.data(), data.size());
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, fuzzing::kMostSupLines);
    // The bytes give the lines the file gives when Open lists it.
    test::write_bytes(dir.file("input.SUP"), data);
    ScriptedShell shell;
    Session s(shell, SessionConfig{});
    open_path(s, dir.file("input.SUP"), false);
    Listing from_bytes;
    list_sup_bytes(from_bytes, data);
    EXPECT_EQ(s.app.listing.lines(), from_bytes.lines());
  }
}

}  // namespace
}  // namespace quillon
