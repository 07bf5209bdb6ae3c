// list --json: one JSON object a record, agreeing with the text listing and with ffprobe.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const std::string kTitleVob = test::sample_path("VTS_01_1.VOB");

TEST(ListJson, EveryRecordOneObjectAgreeingWithTheTextListing) {
  auto json = test::run_command(q("list '" + kTitleVob + "' --all --json"));
  ASSERT_EQ(json.status, 0) << json.err;
  auto text = test::run_command(q("list '" + kTitleVob + "' --all"));
  ASSERT_EQ(text.status, 0) << text.err;

  // The text listing's first words by kind, in record order (picture lines left out).
  const std::vector<std::pair<std::string, std::string>> words = {
      {" Navigations ", "navigation"},
      {" Video ", "video"},
      {" Subpicture ", "subpicture"},
      {" AC-3 Audio ", "ac3"},
      {" PCM Audio ", "lpcm"},
      {" MPEG Audio channel ", "mpeg_audio"},
      {" SCR", "padding"}};
  std::vector<std::string> kinds;
  for (const std::string& line : lines_of(text.out)) {
    if (line.rfind(" ->", 0) == 0 || line.rfind("*", 0) == 0) continue;
    std::string rest = line.substr(6);
    std::string kind = "illegal";
    for (const auto& [word, name] : words)
      if (rest.rfind(word, 0) == 0) {
        kind = name;
        break;
      }
    kinds.push_back(kind);
  }

  std::vector<std::string> objects = lines_of(json.out);
  ASSERT_EQ(objects.size(), kinds.size());
  std::set<int> ids;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto o = nlohmann::json::parse(objects[i]);
    EXPECT_EQ(o["record"], i);
    EXPECT_EQ(o["kind"], kinds[i]) << objects[i];
    if (o["kind"] != "navigation" && o["kind"] != "padding") ids.insert(o["stream_id"].get<int>());
    if (o["kind"] == "video" && !o["pictures"].empty()) {
      EXPECT_TRUE(o["pictures"][0].contains("type"));
    }
  }
  EXPECT_EQ(ids, (std::set<int>{0x20, 0x80, 0xC0, 0xE0})) << "the sample's streams (disc-facts)";
}

TEST(ListJson, StreamIdsAreThoseFfprobeFinds) {
  auto probe =
      test::run_command("ffprobe -v error -show_entries stream=id -of csv=p=0 '" + kTitleVob + "'");
  if (probe.status != 0) GTEST_SKIP() << "ffprobe is not installed (tools/bootstrap)";
  std::set<int> expected;
  for (std::string line : lines_of(probe.out)) {
    if (line.empty()) continue;
    int id = static_cast<int>(std::stoul(line, nullptr, 16)) & 0xFF;
    if (id != 0xBF) expected.insert(id);
  }
  auto json = test::run_command(q("list '" + kTitleVob + "' --all --json"));
  ASSERT_EQ(json.status, 0);
  std::set<int> found;
  for (const std::string& line : lines_of(json.out)) {
    auto o = nlohmann::json::parse(line);
    if (o["kind"] != "navigation" && o["kind"] != "padding" && !o["stream_id"].is_null())
      found.insert(o["stream_id"].get<int>());
  }
  EXPECT_EQ(found, expected);
}

TEST(ListJson, PagesLikeTheTextListingAndRefusesOtherFiles) {
  auto page = test::run_command(q("list '" + kTitleVob + "' --json"));
  ASSERT_EQ(page.status, 0);
  EXPECT_EQ(lines_of(page.out).size(), 16u);
  auto window = test::run_command(q("list '" + kTitleVob + "' --json --first 100 --count 3"));
  ASSERT_EQ(window.status, 0);
  auto lines = lines_of(window.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["record"], 100);

  auto ifo = test::run_command(q("list '" + test::sample_path("VTS_01_0.IFO") + "' --json"));
  EXPECT_EQ(ifo.status, 1);
  EXPECT_NE(ifo.err.find("--json lists the records of a program stream only"), std::string::npos);
}

}  // namespace
}  // namespace quillon
