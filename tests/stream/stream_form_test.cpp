// Files that are not MPEG-2 program streams are said to be so in one line, and
// nothing lists, dumps or extracts them as a page of illegal records.
#include "stream/stream_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "support/pack_builder.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

std::vector<std::uint8_t> noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

void append(std::vector<std::uint8_t>& to, const test::Record& r) {
  to.insert(to.end(), r.begin(), r.end());
}

test::Record mpeg1_pack() {
  // An MPEG-1 pack header: '0010', the SCR with its markers, the mux rate.
  test::Record r{};
  const std::uint8_t head[] = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00,
                               0x01, 0x00, 0x01, 0x80, 0x1B, 0x91};
  std::copy(std::begin(head), std::end(head), r.begin());
  return r;
}

TEST(StreamForm, JudgedFromTheFirstRecords) {
  const test::Record pack = test::PackBuilder().scr(90000, 0).pes(0xE0).build();
  const test::Record zeros{};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    StreamForm form;
    std::uint64_t records;
  };
  std::vector<Case> cases;
  {
    std::vector<std::uint8_t> b;
    append(b, pack);
    cases.push_back({"a pack first", b, StreamForm::mpeg2, 1});
  }
  {
    // A copy whose first sectors could not be read, then the stream.
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 40; ++i) append(b, zeros);
    append(b, pack);
    cases.push_back({"zero records, then a pack", b, StreamForm::mpeg2, 41});
  }
  {
    // A stream cut in the middle of a pack, its next pack one record later.
    std::vector<std::uint8_t> b = noise(2048, 1);
    append(b, pack);
    cases.push_back({"one record of garbage, then a pack", b, StreamForm::mpeg2, 2});
  }
  {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 20; ++i) append(b, zeros);
    cases.push_back({"nothing but zeros", b, StreamForm::zeros, 20});
  }
  cases.push_back({"random bytes", noise(100000, 2), StreamForm::none, kFormRecords});
  cases.push_back({"less than a record", noise(100, 3), StreamForm::none, 1});
  {
    // Only what is looked at decides: a pack after the first records is not seen.
    std::vector<std::uint8_t> b = noise(kFormRecords * 2048, 4);
    append(b, pack);
    cases.push_back({"a pack after the records looked at", b, StreamForm::none, kFormRecords});
  }
  {
    std::vector<std::uint8_t> b;
    append(b, mpeg1_pack());
    const std::vector<std::uint8_t> rest = noise(5 * 2048, 5);
    b.insert(b.end(), rest.begin(), rest.end());
    cases.push_back({"an MPEG-1 pack header", b, StreamForm::mpeg1, 6});
  }
  for (const Case& c : cases) {
    MemorySource src(c.bytes);
    StreamFormFinding f = find_stream_form(src);
    EXPECT_EQ(f.form, c.form) << c.name;
    EXPECT_EQ(f.records, c.records) << c.name;
  }
}

TEST(StreamForm, TheLineSaysWhatTheFileIsNot) {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < 3; ++i) append(b, test::Record{});
  const std::vector<std::uint8_t> rest = noise(40 * 2048, 6);
  b.insert(b.end(), rest.begin(), rest.end());
  MemorySource src(b);
  EXPECT_EQ(stream_form_problem(src, "x.VOB"),
            "x.VOB is not an MPEG-2 program stream: no pack header in the first 19 records, 3 "
            "of them all zero bytes");
  // Shorter than one record, whatever it begins with (here a pack header cut short).
  std::vector<std::uint8_t> cut;
  append(cut, test::PackBuilder().pes(0xBE).build());
  cut.resize(15);
  MemorySource one(cut);
  EXPECT_EQ(stream_form_problem(one, "y.VOB"),
            "y.VOB is not an MPEG-2 program stream: it is 15 bytes long, shorter than one "
            "record (2048 bytes)");
  std::vector<std::uint8_t> m1;
  append(m1, mpeg1_pack());
  MemorySource mpeg1(m1);
  EXPECT_NE(stream_form_problem(mpeg1, "z.MPG").find("is an MPEG-1 system stream"),
            std::string::npos);
  std::vector<std::uint8_t> good;
  append(good, test::PackBuilder().pes(0xBE).build());
  MemorySource ok(good);
  EXPECT_EQ(stream_form_problem(ok, "ok.VOB"), "");
}

// The commands as a user meets them: an MPEG-1 system stream from ffmpeg, an
// executable and random bytes named .VOB.
TEST(StreamForm, EveryCommandRefusesWithOneLine) {
  if (test::run_command("command -v ffmpeg").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed (tools/bootstrap installs it)";
  test::TempDir dir;
  const std::string mpg = dir.file("clip.MPG");
  auto made = test::run_command(
      "ffmpeg -nostdin -loglevel fatal -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
      "sine=frequency=440:sample_rate=44100 -t 1 -threads 1 -c:v mpeg1video -c:a mp2 -f mpeg '" +
      mpg + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string vob = dir.file("clip.VOB");
  std::filesystem::copy_file(mpg, vob);
  const std::string exe = dir.file("program.VOB");
  ASSERT_EQ(::symlink(QUILLON_BINARY, exe.c_str()), 0);
  const std::string random = dir.file("random.VOB");
  {
    const std::vector<std::uint8_t> r = noise(300000, 8);
    test::write_text(random, std::string(r.begin(), r.end()));
  }
  // A pack header cut short, and one zero byte (which a file of zero records is not).
  const std::string cut = dir.file("cut.VOB");
  {
    const std::string whole =
        test::read_text(std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/VTS_01_1.VOB");
    test::write_text(cut, whole.substr(0, 15));
  }
  const std::string zero = dir.file("zero.VOB");
  test::write_text(zero, std::string(1, '\0'));
  struct Input {
    std::string path;
    std::string says;
  };
  const Input inputs[] = {
      {vob, "is not an MPEG-2 program stream: it is an MPEG-1 system stream"},
      {cut, "is not an MPEG-2 program stream: it is 15 bytes long, shorter than one record"},
      {zero, "is not an MPEG-2 program stream: it is 1 byte long, shorter than one record"},
      {exe, "is not an MPEG-2 program stream: no pack header in the first 16 records"},
      {random, "is not an MPEG-2 program stream: no pack header in the first 16 records"},
  };
  const std::string bin = QUILLON_BINARY;
  for (const Input& in : inputs) {
    const std::string out = dir.file("out");
    const std::string commands[] = {
        " list '" + in.path + "'",
        " list '" + in.path + "' --all --json",
        " hex '" + in.path + "' 0",
        " details '" + in.path + "' 0",
        " extract '" + in.path + "' --audio --video --stills --subpictures -d '" + out + "'",
    };
    for (const std::string& c : commands) {
      auto r = test::run_command(bin + c);
      EXPECT_EQ(r.status, 1) << c;
      EXPECT_EQ(r.out, "") << c;
      EXPECT_EQ(r.err.rfind("File format error!: " + in.path + " " + in.says, 0), 0u)
          << c << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out)) << in.path;
  }
  // The MPEG-1 stream says how to make an MPEG-2 one of it, and that works.
  const std::string remuxed = dir.file("remuxed.VOB");
  auto r = test::run_command(bin + " list '" + vob + "'");
  const std::string hint = "'ffmpeg -i " + vob + " -c copy -f dvd NEW.VOB'";
  EXPECT_NE(r.err.find(hint), std::string::npos) << r.err;
  ASSERT_EQ(test::run_command("ffmpeg -nostdin -loglevel fatal -i '" + vob + "' -c copy -f dvd '" +
                              remuxed + "'")
                .status,
            0);
  auto listed = test::run_command(bin + " list '" + remuxed + "'");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.find("Illegal"), std::string::npos) << listed.out;

  // A part read after a good one is judged before anything is written.
  const std::string good = dir.file("VTS_01_1.VOB");
  test::write_records(good, {test::PackBuilder().pes(0xE0).payload({0, 0, 1, 0xB3}).build()});
  const std::string out2 = dir.file("out2");
  auto joined =
      test::run_command(bin + " extract '" + good + "' '" + random + "' --video -d '" + out2 + "'");
  EXPECT_EQ(joined.status, 1);
  EXPECT_NE(joined.err.find("File format error!: " + random +
                            " is not an MPEG-2 program stream: no pack header"),
            std::string::npos)
      << joined.err;
  // Nothing was written, so the folder the run made is gone again.
  EXPECT_FALSE(std::filesystem::exists(out2));

  // A title of a disc whose VOB file is noise: the same line, no dump, nothing written.
  const std::string disc = dir.file("disc");
  std::filesystem::copy(std::string(QUILLON_TEST_DATA) + "/sample", disc,
                        std::filesystem::copy_options::recursive);
  const std::string title_vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
  {
    const std::vector<std::uint8_t> r = noise(std::filesystem::file_size(title_vob), 9);
    test::write_text(title_vob, std::string(r.begin(), r.end()));
  }
  const std::string out3 = dir.file("out3");
  auto title = test::run_command(bin + " extract '" + disc + "' --title 1 -d '" + out3 + "'");
  EXPECT_EQ(title.status, 1);
  EXPECT_NE(title.err.find("File format error!: VTS_01_1.VOB is not an MPEG-2 program stream: no "
                           "pack header in the first 16 records\n"),
            std::string::npos)
      << title.err;
  EXPECT_EQ(title.err.find("Hex display"), std::string::npos) << title.err;
  EXPECT_FALSE(std::filesystem::exists(out3));
}

}  // namespace
}  // namespace quillon
