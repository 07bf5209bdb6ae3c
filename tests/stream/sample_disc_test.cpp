// The details of real discs against what independent tools say of the same streams:
// ffprobe for video and audio, ffmpeg's own sub-picture demuxing, the inputs given
// to spumux for the menu buttons, and the VOBU address map of the title set's IFO.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/file_commands.h"
#include "stream/decoder_fixtures.h"
#include "support/built_disc.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::Lines;

bool have_tool(const std::string& name) {
  return test::run_command("command -v " + name).status == 0;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The discs to check: the committed sample, and ones built with make-sample-disc options.
struct Disc {
  std::string dir;  // holds VIDEO_TS/ and disc-facts.txt
  std::string error;
};

const Disc& disc(const std::string& option) {
  static std::map<std::string, Disc> discs;
  auto it = discs.find(option);
  if (it != discs.end()) return it->second;
  test::BuiltDisc built = test::built_disc(option);
  return discs[option] = Disc{built.dir, built.error};
}

// ffprobe's stream fields by stream id ("0x1e0", "0x80", ...), from its flat output.
using StreamFields = std::map<std::string, std::string>;
std::map<std::string, StreamFields> probe_streams(const std::string& path) {
  auto r = test::run_command("ffprobe -v error -of flat -show_streams '" + path + "'");
  std::map<int, StreamFields> by_index;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    const std::string prefix = "streams.stream.";
    if (line.rfind(prefix, 0) != 0) continue;
    std::size_t dot = line.find('.', prefix.size());
    std::size_t eq = line.find('=');
    if (dot == std::string::npos || eq == std::string::npos || eq < dot) continue;
    int index = std::stoi(line.substr(prefix.size(), dot - prefix.size()));
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    by_index[index][line.substr(dot + 1, eq - dot - 1)] = value;
  }
  std::map<std::string, StreamFields> by_id;
  for (auto& [i, f] : by_index) by_id[f["id"]] = f;
  return by_id;
}

// `key value...` lines of disc-facts.txt.
std::vector<std::vector<std::string>> facts(const std::string& dir, const std::string& key) {
  std::ifstream in(dir + "/disc-facts.txt");
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty() && w[0] == key) out.push_back(w);
  }
  return out;
}

// Every record of a VOB with its sector type and its details lines.
struct Record {
  std::uint32_t number;
  std::uint32_t type;
  Lines lines;
};
std::vector<Record> details_of_every_record(const std::string& vob) {
  test::TestSession t;
  open_path(t.session(), vob, false);
  EXPECT_TRUE(t.shell.messages.empty());
  std::vector<std::uint8_t> bytes = read_file(vob);
  std::vector<Record> out;
  StreamState state;
  for (std::uint32_t n = 0; n < bytes.size() / 2048; ++n) {
    Bytes rec(bytes.data() + std::size_t{n} * 2048, 2048);
    std::uint32_t type = get_sector_type(rec, state);
    t.file().current_record = n;
    show_details(t.session());
    out.push_back({n, type, t.lines()});
  }
  return out;
}

// The number after a line's prefix, for lines that start with it.
std::vector<long> numbers_after(const Lines& lines, const std::string& prefix) {
  std::vector<long> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(std::atol(l.c_str() + prefix.size()));
  return out;
}

// Skips the test when a tool it compares with is missing (tools/bootstrap installs them).
#define REQUIRE_TOOL(name) \
  if (!have_tool(name)) GTEST_SKIP() << name << " is not installed (tools/bootstrap)"

class RealDisc : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string option = GetParam();
    if (!option.empty())
      for (const char* tool : {"dvdauthor", "spumux"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (tools/bootstrap)";
    const Disc& d = disc(option);
    ASSERT_EQ(d.error, "");
    dir = d.dir;
    title_vob = dir + "/VIDEO_TS/VTS_01_1.VOB";
  }
  std::string dir, title_vob;
};

TEST_P(RealDisc, VideoAgreesWithFfprobe) {
  REQUIRE_TOOL("ffprobe");
  auto streams = probe_streams(title_vob);
  ASSERT_TRUE(streams.count("0x1e0"));
  StreamFields& v = streams["0x1e0"];
  const std::map<std::string, std::string> rates = {{"25/1", "25"}, {"30000/1001", "29.97"}};
  ASSERT_TRUE(rates.count(v["r_frame_rate"])) << v["r_frame_rate"];
  int headers = 0;
  for (const Record& r : details_of_every_record(title_vob)) {
    if (r.type != sector_video) continue;
    int i = test::index_of(r.lines, "video sequence_header_code 1b3");
    if (i < 0) continue;
    ++headers;
    ASSERT_GE(r.lines.size(), static_cast<std::size_t>(i) + 7);
    auto at = [&](int k) { return r.lines[static_cast<std::size_t>(i + k)]; };
    EXPECT_EQ(at(1), "    horizontal_size_value width " + v["width"]);
    EXPECT_EQ(at(2), "    vertical_size_value height " + v["height"]);
    EXPECT_EQ(at(3).substr(at(3).rfind(' ') + 1), v["display_aspect_ratio"]) << at(3);
    EXPECT_EQ(at(4).substr(at(4).rfind(' ') + 1), rates.at(v["r_frame_rate"])) << at(4);
    EXPECT_EQ(at(4).find("Warning"), std::string::npos);
    long value = 0, bps = 0, vbv = 0, bytes = 0;
    ASSERT_EQ(std::sscanf(at(5).c_str(), "    bit_rate_value %ld, %ldbps", &value, &bps), 2);
    EXPECT_EQ(std::to_string(bps), v["side_data_list.side_data.0.max_bitrate"]);
    ASSERT_EQ(std::sscanf(at(6).c_str(), "    vbv_buffer_size_value %ld, %ld bytes", &vbv, &bytes),
              2);
    // ffprobe gives the VBV buffer in bits.
    EXPECT_EQ(std::to_string(bytes * 8), v["side_data_list.side_data.0.buffer_size"]);
    EXPECT_EQ(at(7), "  SEQUENCE_EXTENSION");
    EXPECT_EQ(at(8), "    profile_and_level_indication MP:ML");
  }
  // One sequence header per GOP, and the title has several GOPs.
  EXPECT_GE(headers, 2);
}

TEST_P(RealDisc, AudioAgreesWithFfprobe) {
  REQUIRE_TOOL("ffprobe");
  auto streams = probe_streams(title_vob);
  std::map<std::uint32_t, int> frames_seen;  // by kept stream id
  for (const Record& r : details_of_every_record(title_vob)) {
    if (r.type == sector_ac3) {
      // The first access unit pointer must land on a sync word in every pack.
      EXPECT_EQ(test::count_containing(r.lines, "****"), 0) << "record " << r.number;
      unsigned id = 0, sub = 0;
      for (const std::string& l : r.lines) {
        int k = 0, rate = 0;
        if (std::sscanf(l.c_str(), "    stream_id %x sub_stream_id %x", &id, &sub) == 2) {
          EXPECT_EQ(id, sub);
        }
        if (std::sscanf(l.c_str(), "    Sample rate %dK, Bit rate %dK", &k, &rate) != 2) continue;
        char name[8];
        std::snprintf(name, sizeof name, "0x%x", sub);
        StreamFields& f = streams[name];
        EXPECT_EQ(std::to_string(k == 44 ? 44100 : k * 1000), f["sample_rate"]) << name;
        EXPECT_EQ(std::to_string(rate * 1000), f["bit_rate"]) << name;
        ++frames_seen[sub];
      }
    } else if (r.type == sector_mpeg_audio) {
      EXPECT_EQ(test::count_containing(r.lines, "****"), 0) << "record " << r.number;
      unsigned id = 0;
      for (const std::string& l : r.lines) std::sscanf(l.c_str(), "    stream_id %x ", &id);
      ASSERT_NE(id, 0u) << "record " << r.number;
      char name[8];
      std::snprintf(name, sizeof name, "0x1%02x", id);
      StreamFields& g = streams[name];
      std::vector<long> kbps;
      for (const std::string& l : r.lines) {
        long k = 0;
        if (std::sscanf(l.c_str(), "    Bitrate %ldK", &k) == 1) kbps.push_back(k);
      }
      ASSERT_EQ(kbps.size(), 1u) << "record " << r.number;
      EXPECT_EQ(std::to_string(kbps[0] * 1000), g["bit_rate"]) << "record " << r.number;
      int frequency = test::index_starting(r.lines, "    sample_frequency ");
      ASSERT_GE(frequency, 0);
      const std::map<std::string, std::string> hz = {{"    sample_frequency 48K", "48000"},
                                                     {"    sample_frequency 44.1K", "44100"},
                                                     {"    sample_frequency 32K", "32000"}};
      auto line = r.lines[static_cast<std::size_t>(frequency) + 1];
      ASSERT_TRUE(hz.count(line)) << line;
      EXPECT_EQ(hz.at(line), g["sample_rate"]);
      // Layer II as ffprobe names the codec.
      EXPECT_EQ(g["codec_name"], "mp2");
      EXPECT_GE(test::index_of(r.lines, "    Layer 2 "), 0);
      ++frames_seen[id];
    } else if (r.type == sector_pcm) {
      unsigned id = 0, sub = 0;
      for (const std::string& l : r.lines)
        std::sscanf(l.c_str(), "    stream_id %x sub_stream_id %x", &id, &sub);
      char name[8];
      std::snprintf(name, sizeof name, "0x%x", sub);
      StreamFields& f = streams[name];
      ASSERT_EQ(f["codec_name"], "pcm_dvd") << name;
      EXPECT_GE(test::index_of(
                    r.lines, "    quantization_word_length " +
                                 std::string(f["bits_per_raw_sample"] == "24" ? "2, 24" : "0, 16") +
                                 " bits"),
                0)
          << "record " << r.number;
      EXPECT_EQ(f["sample_rate"], "48000");
      EXPECT_GE(test::index_of(r.lines, "    audio_sameple_frequency 0, 48kHz"), 0);
      int channels = std::stoi(f["channels"]);
      EXPECT_GE(test::index_starting(r.lines, "    number_of_audio_channels " +
                                                  std::to_string(channels - 1) + ", " +
                                                  std::to_string(channels) + " channel"),
                0)
          << "record " << r.number;
      ++frames_seen[sub];
    }
  }
  // Every audio stream ffprobe knows was seen decoded in some pack.
  for (auto& [id, f] : streams) {
    if (f["codec_type"] != "audio") continue;
    unsigned n = static_cast<unsigned>(std::stoul(id, nullptr, 16)) & 0xFF;
    EXPECT_GT(frames_seen[n], 0) << "no pack of stream " << id << " decoded";
  }
}

TEST_P(RealDisc, VobuEndAddressesMatchTheIfoMap) {
  // The title set's VOBU address map: its start sector is in VTSI_MAT at 0xE4;
  // the map is its end address, then one start sector per VOBU.
  std::vector<std::uint8_t> ifo = read_file(dir + "/VIDEO_TS/VTS_01_0.IFO");
  std::size_t map = std::size_t{be32(ifo, 0xE4)} * 2048;
  std::uint32_t end = be32(ifo, map);
  ASSERT_GT(end, 4u);
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 4; i + 4 <= end + 1; i += 4) starts.push_back(be32(ifo, map + i));
  ASSERT_GE(starts.size(), 3u);

  std::vector<Record> records = details_of_every_record(title_vob);
  std::vector<std::uint32_t> navs;
  for (const Record& r : records)
    if (r.type == sector_navigation) navs.push_back(r.number);
  EXPECT_EQ(navs, starts);
  for (std::size_t i = 0; i < starts.size() && starts[i] < records.size(); ++i) {
    const Lines& l = records[starts[i]].lines;
    std::vector<long> ea = numbers_after(l, "      vobu_ea ");
    ASSERT_EQ(ea.size(), 1u);
    std::uint32_t last =
        i + 1 < starts.size() ? starts[i + 1] - 1 : static_cast<std::uint32_t>(records.size() - 1);
    EXPECT_EQ(starts[i] + ea[0], last) << "VOBU " << i;
    EXPECT_EQ(numbers_after(l, "    nv_pck_lbn "), std::vector<long>{long{starts[i]}});
    EXPECT_EQ(numbers_after(l, "      nv_pck_lbn "), std::vector<long>{long{starts[i]}});
    EXPECT_EQ(test::count_containing(l, "****"), 0);
  }
}

TEST_P(RealDisc, MenuButtonsAsGivenToSpumux) {
  auto buttons = facts(dir, "button");
  auto count = facts(dir, "menu_button_count");
  ASSERT_EQ(count.size(), 1u);
  ASSERT_EQ(buttons.size(), std::stoul(count[0][1]));
  int with_highlight = 0;
  for (const Record& r : details_of_every_record(dir + "/VIDEO_TS/VIDEO_TS.VOB")) {
    if (r.type != sector_navigation ||
        numbers_after(r.lines, "    hli_ss ") == std::vector<long>{0})
      continue;
    ++with_highlight;
    EXPECT_EQ(numbers_after(r.lines, "      btn_ns: "), std::vector<long>{long(buttons.size())});
    for (const auto& b : buttons) {
      char line[96];
      std::snprintf(line, sizeof line,
                    "      Location: %03dx%03d %03dx%03d [Button %s coordinates]", std::stoi(b[2]),
                    std::stoi(b[3]), std::stoi(b[4]), std::stoi(b[5]), b[1].c_str());
      EXPECT_GE(test::index_of(r.lines, line), 0) << line << " in record " << r.number;
    }
  }
  EXPECT_GT(with_highlight, 0);
}

TEST_P(RealDisc, SubpictureUnitAsFfmpegDemuxesIt) {
  REQUIRE_TOOL("ffmpeg");
  // ffmpeg copies the sub-picture packets of stream 0x20 back to back: the
  // first unit is at the start of that file, as a .SUP file holds it.
  test::TempDir tmp;
  std::string sup = tmp.file("units.SUP");
  auto r = test::run_command("ffmpeg -v error -i '" + title_vob +
                             "' -map 0:i:0x20 -c copy -f data '" + sup + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  test::TestSession t;
  open_path(t.session(), sup, false);
  Lines l = t.lines();
  ASSERT_GE(l.size(), 5u);

  // The first sub-picture pack shows the same unit header.
  for (const Record& rec : details_of_every_record(title_vob)) {
    if (rec.type != sector_subpicture) continue;
    std::vector<long> size = numbers_after(rec.lines, "    SUP_SZ size of sub-picture unit: ");
    std::vector<long> table =
        numbers_after(rec.lines, "    SP_DCSQT_SA start address of display control seq table: ");
    ASSERT_EQ(size.size(), 1u);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(l[0], "Size of sub-picture unit: " + std::to_string(size[0]));
    EXPECT_EQ(l[1], "Offset to Display Control Sequence Table: " + std::to_string(table[0]));
    break;
  }
  // The first sequence starts the display of subtitle 1 over the box it was drawn in.
  auto subtitles = facts(dir, "subtitle");
  ASSERT_FALSE(subtitles.empty());
  EXPECT_GE(test::index_of(l, "Set display start timing of pixel data."), 0);
  int area = test::index_starting(l, "Set display area to: ");
  ASSERT_GE(area, 0);
  unsigned a[6] = {};
  ASSERT_EQ(std::sscanf(l[static_cast<std::size_t>(area)].c_str(),
                        "Set display area to: %2x%2x%2x%2x%2x%2x", &a[0], &a[1], &a[2], &a[3],
                        &a[4], &a[5]),
            6);
  const auto& s1 = subtitles[0];  // subtitle 1 start end x0 y0 x1 y1, x1 and y1 exclusive
  EXPECT_EQ((a[0] << 4 | a[1] >> 4), std::stoul(s1[4]));
  EXPECT_EQ(((a[1] & 0xF) << 8 | a[2]), std::stoul(s1[6]) - 1);
  EXPECT_EQ((a[3] << 4 | a[4] >> 4), std::stoul(s1[5]));
  EXPECT_EQ(((a[4] & 0xF) << 8 | a[5]), std::stoul(s1[7]) - 1);
}

INSTANTIATE_TEST_SUITE_P(Discs, RealDisc, ::testing::Values("", "--lpcm", "--lpcm24", "--ntsc"),
                         [](const auto& info) {
                           std::string s = info.param;
                           if (s.empty()) return std::string("committed_sample");
                           return s.substr(2);
                         });

}  // namespace
}  // namespace quillon
