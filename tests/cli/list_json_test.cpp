// list --json: one JSON object a record, agreeing with the text listing and with ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/pack_builder.h"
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

bool have_ffmpeg() {
  return test::run_command("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null")
             .status == 0;
}

// A program stream (-f vob) made by ffmpeg from the arguments; "" when it failed.
std::string ffmpeg_stream(const test::TempDir& dir, const std::string& name,
                          const std::string& args) {
  std::string path = dir.file(name);
  auto made = test::run_command("ffmpeg -nostdin -loglevel fatal -y " + args +
                                " -threads 1 -f vob '" + path + "'");
  EXPECT_EQ(made.status, 0) << made.err;
  return made.status == 0 ? path : "";
}

std::vector<nlohmann::json> json_records(const std::string& path) {
  auto r = test::run_command(q("list '" + path + "' --all --json"));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> out;
  for (const std::string& line : lines_of(r.out)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Time stamps of 2^31 and beyond (here beyond 2^32) as ffprobe reads them, in
// the JSON and in the text listing alike.
TEST(ListJson, ClocksAreTheThirtyThreeBitValuesFfprobeReads) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed (tools/bootstrap)";
  test::TempDir dir;
  std::string mpg = ffmpeg_stream(dir, "late.MPG",
                                  "-f lavfi -i testsrc=size=64x64:rate=25 -f lavfi -i "
                                  "sine=sample_rate=48000 -t 1 -output_ts_offset 50000 "
                                  "-c:v mpeg2video -c:a mp2");
  ASSERT_FALSE(mpg.empty());
  auto probe =
      test::run_command("ffprobe -v error -show_entries packet=pts,pos -of csv=p=0 '" + mpg + "'");
  ASSERT_EQ(probe.status, 0) << probe.err;
  std::vector<nlohmann::json> records = json_records(mpg);
  std::vector<std::string> text = lines_of(test::run_command(q("list '" + mpg + "' --all")).out);
  int compared = 0;
  for (const std::string& line : lines_of(probe.out)) {
    auto comma = line.find(',');
    if (comma == std::string::npos || line.find("N/A") != std::string::npos)
      continue;  // none, or a packet the parser cut out of a PES packet
    std::uint64_t pts = std::stoull(line.substr(0, comma));
    std::size_t record = std::stoull(line.substr(comma + 1)) / 2048;
    ASSERT_LT(record, records.size());
    EXPECT_EQ(records[record]["pts"], pts) << line;
    std::string tag = " PTS " + std::to_string(pts);
    char number[24];
    std::snprintf(number, sizeof number, "%06zu", record);
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [&](const std::string& l) {
      return l.rfind(number, 0) == 0 && l.find(tag) != std::string::npos;
    })) << tag;
    EXPECT_GT(pts, 1ull << 32);
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// A record starts every picture whose header begins in it; a small picture
// takes a few hundred bytes, so most records of this stream start several.
TEST(ListJson, PicturesAreEveryPictureFfprobeCounts) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed (tools/bootstrap)";
  test::TempDir dir;
  std::string mpg = ffmpeg_stream(dir, "small.MPG",
                                  "-f lavfi -i testsrc=size=64x64:rate=25 -t 4 -fflags +bitexact "
                                  "-flags:v +bitexact -c:v mpeg2video -g 12 -bf 2");
  ASSERT_FALSE(mpg.empty());
  auto probe = test::run_command(
      "ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 '" + mpg + "'");
  ASSERT_EQ(probe.status, 0) << probe.err;
  std::string keys;  // K for an I picture, in decoding order
  for (const std::string& line : lines_of(probe.out)) keys += line[0] == 'K' ? 'K' : '_';
  std::string ours;
  int gops = 0;
  for (const nlohmann::json& o : json_records(mpg)) {
    for (const auto& p : o["pictures"]) ours += p["type"] == 1 ? 'K' : '_';
    gops += o["gop"] == true;
  }
  EXPECT_EQ(ours, keys);
  EXPECT_EQ(gops, std::count(keys.begin(), keys.end(), 'K'));
}

// null only where the header has no time stamp; a PTS of 0 is 0.
TEST(ListJson, ATimeStampOfZeroIsNoNull) {
  test::TempDir dir;
  std::string vob = dir.file("zero.VOB");
  test::write_records(vob, {test::PackBuilder().pes(0xE0).pts(0).build(),
                            test::PackBuilder().pes(0xE0).pts(0).dts(0).build(),
                            test::PackBuilder().pes(0xE0).build()});
  std::vector<nlohmann::json> r = json_records(vob);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]["pts"], 0);
  EXPECT_TRUE(r[0]["dts"].is_null());
  EXPECT_EQ(r[1]["pts"], 0);
  EXPECT_EQ(r[1]["dts"], 0);
  EXPECT_TRUE(r[2]["pts"].is_null());
  EXPECT_TRUE(r[2]["dts"].is_null());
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
