// Extract on a line of the disc overview: the title of the line, with the
// choices the command line has, into one folder.
#include "app/title_extract_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/disc_command.h"
#include "app/extract_command.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

std::string disc_folder() {
  return std::filesystem::path(sample_path("VTS_01_1.VOB")).parent_path().string();
}

int line_starting(TestSession& t, const std::string& prefix) {
  for (std::size_t i = 0; i < t.lines().size(); ++i)
    if (t.lines()[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct Overview {
  Overview() {
    open_disc_folder(t.session(), disc_folder(), false);
    overview = t.lines();
    // Opening the overview checks the disc with a progress of its own.
    EXPECT_EQ(t.shell.progress_titles, std::vector<std::string>{"Checking the disc"});
    t.shell.progress_titles.clear();
    t.shell.progress_steps = 0;
  }
  void select(const std::string& prefix) {
    const int line = line_starting(t, prefix);
    ASSERT_GE(line, 0) << prefix;
    t.listing().select(line);
  }
  TestSession t;
  std::vector<std::string> overview;
};

TEST(ExtractTitleCommand, ATitleOrChapterLineWritesWhatTheCommandLineWrites) {
  struct Case {
    const char* line;
    std::vector<bool> boxes;  // only some chapters, Matroska
    std::vector<long long> numbers;
    const char* cli_args;
    const char* summary;
  };
  const Case cases[] = {
      {"Title 1:", {false, false}, {}, "--title 1", "chapters 1-3\n"},
      {"  Chapter 2:", {true, false}, {2, 3}, "--title 1 --chapters 2-3", "chapters 2-3\n"},
      {"  Cell 3:", {true, false}, {3, 3}, "--title 1 --chapters 3", "chapters 3-3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Overview o;
    TestSession& t = o.t;
    o.select(c.line);
    const int selected = t.listing().selected();
    const std::string win = t.dir.file("window"), cli = t.dir.file("cli");
    std::filesystem::create_directories(win);
    t.shell.answer_choices(c.boxes);
    for (long long n : c.numbers) t.shell.answer_number(n);
    t.shell.answer_file(win);
    t.shell.answer(Answer::yes);
    extract_command(t.session());

    ASSERT_EQ(t.shell.choice_titles, std::vector<std::string>{"Extract title 1"});
    // The sample's title has three chapters and one angle: no angle to ask for.
    EXPECT_EQ(t.shell.number_ranges.size(), c.numbers.size());
    ASSERT_EQ(t.shell.messages.size(), 1u);
    EXPECT_NE(t.shell.messages[0].text.find("Extract title 1 ("), std::string::npos);
    EXPECT_NE(t.shell.messages[0].text.find("title01-video.m2v"), std::string::npos);
    EXPECT_EQ(t.shell.messages[0].type, MessageType::yes_no);

    const CommandResult r = run_command(std::string(QUILLON_BINARY) + " extract '" + disc_folder() +
                                        "' " + c.cli_args + " -d '" + cli + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = names_in(cli);
    ASSERT_EQ(names_in(win), names);
    for (const std::string& name : names)
      EXPECT_EQ(read_text(win + "/" + name), read_text(cli + "/" + name)) << name;
    EXPECT_NE(read_text(win + "/title01.txt").find(c.summary), std::string::npos);
    ASSERT_FALSE(t.shell.status_lines.empty());
    EXPECT_NE(t.shell.status_lines.back().find("Extract wrote " + std::to_string(names.size()) +
                                               " files"),
              std::string::npos)
        << t.shell.status_lines.back();
    EXPECT_NE(t.shell.status_lines.back().find("into " + win), std::string::npos);

    // The report is shown; Esc (back) brings the overview again, on its line.
    EXPECT_NE(line_starting(t, "Title 1 (title set 1)"), -1);
    ASSERT_TRUE(back_to_disc_overview(t.session()));
    EXPECT_EQ(t.lines(), o.overview);
    EXPECT_EQ(t.listing().selected(), selected);
    EXPECT_TRUE(t.session().app.disc.shown);
  }
}

TEST(ExtractTitleCommand, TheMatroskaFileIsAmongWhatWasWritten) {
  if (run_command("command -v mkvmerge").status != 0)
    GTEST_SKIP() << "mkvmerge is not installed (tools/bootstrap installs it)";
  Overview o;
  o.select("Title 1:");
  const std::string dir = o.t.dir.file("out");
  std::filesystem::create_directories(dir);
  o.t.shell.answer_choices(std::vector<bool>{false, true});
  o.t.shell.answer_file(dir);
  o.t.shell.answer(Answer::yes);
  extract_command(o.t.session());
  ASSERT_EQ(o.t.shell.messages.size(), 1u);
  EXPECT_NE(o.t.shell.messages[0].text.find("title01.mkv"), std::string::npos);
  const std::vector<std::string> names = names_in(dir);
  ASSERT_EQ(names.size(), 9u);
  EXPECT_TRUE(std::filesystem::file_size(dir + "/title01.mkv") > 0);
  const CommandResult probe = run_command("mkvmerge -J '" + dir + "/title01.mkv'");
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find("\"chapters\""), std::string::npos);
  EXPECT_NE(o.t.shell.status_lines.back().find("Extract wrote 9 files"), std::string::npos)
      << o.t.shell.status_lines.back();
}

TEST(ExtractTitleCommand, ATitleOfSeveralAnglesAsksWhichOne) {
  // The sample with its title search table saying the title has two angles.
  TestSession t;
  const std::string disc = t.dir.file("disc");
  std::filesystem::copy(disc_folder(), disc, std::filesystem::copy_options::recursive);
  {
    std::fstream ifo(disc + "/VIDEO_TS.IFO", std::ios::in | std::ios::out | std::ios::binary);
    unsigned char sector[4];
    ifo.seekg(0xC4);
    ifo.read(reinterpret_cast<char*>(sector), 4);
    const long table =
        (long{sector[0]} << 24 | sector[1] << 16 | sector[2] << 8 | sector[3]) * 2048;
    ifo.seekp(table + 8 + 1);
    ifo.put(2);
  }
  open_disc_folder(t.session(), disc, false);
  const int line = line_starting(t, "Title 1:");
  ASSERT_GE(line, 0);
  ASSERT_NE(t.lines()[static_cast<std::size_t>(line)].find("2 angle(s)"), std::string::npos);
  t.listing().select(line);
  const std::string out = t.dir.file("out");
  std::filesystem::create_directories(out);
  // Chapters left whole; the angle box ticked, angle 2 chosen; then the question, answered No.
  t.shell.answer_choices(std::vector<bool>{false, true, false});
  t.shell.answer_number(2);
  t.shell.answer_file(out);
  t.shell.answer(Answer::no);
  extract_command(t.session());
  ASSERT_EQ(t.shell.number_ranges.size(), 1u);
  EXPECT_EQ(t.shell.number_ranges[0], (std::pair<long long, long long>{1, 2}));
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_NE(t.shell.messages[0].text.find("Extract title 1 (3 chapter(s), angle 2) into " + out),
            std::string::npos)
      << t.shell.messages[0].text;
  EXPECT_TRUE(names_in(out).empty());
}

TEST(ExtractTitleCommand, SaysWhyOrStopsBeforeAnyWork) {
  {
    // A line of no title: no dialog, a reason.
    Overview o;
    o.select("Provider:");
    extract_command(o.t.session());
    EXPECT_TRUE(o.t.shell.choice_titles.empty());
    ASSERT_EQ(o.t.shell.status_lines.size(), 1u);
    EXPECT_NE(o.t.shell.status_lines[0].find("title, chapter or cell line"), std::string::npos);
  }
  {
    // Files already there are named in the question; No writes nothing.
    Overview o;
    o.select("Title 1:");
    const std::string dir = o.t.dir.file("out");
    std::filesystem::create_directories(dir);
    write_text(dir + "/title01-video.m2v", "old");
    o.t.shell.answer_choices(std::vector<bool>{false, false});
    o.t.shell.answer_file(dir);
    o.t.shell.answer(Answer::no);
    extract_command(o.t.session());
    ASSERT_EQ(o.t.shell.messages.size(), 1u);
    EXPECT_NE(o.t.shell.messages[0].text.find("1 file(s) there may be replaced: title01-video.m2v"),
              std::string::npos)
        << o.t.shell.messages[0].text;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"title01-video.m2v"});
    EXPECT_EQ(read_text(dir + "/title01-video.m2v"), "old");
    EXPECT_EQ(o.t.lines(), o.overview);
    EXPECT_TRUE(o.t.session().app.disc.shown);
  }
  {
    // Cancel in the progress: no summary or chapters of a title not read to its end.
    Overview o;
    o.select("Title 1:");
    const std::string dir = o.t.dir.file("out");
    std::filesystem::create_directories(dir);
    o.t.shell.answer_choices(std::vector<bool>{false, false});
    o.t.shell.answer_file(dir);
    o.t.shell.answer(Answer::yes);
    o.t.shell.cancel_after_steps = 1;
    extract_command(o.t.session());
    EXPECT_EQ(o.t.shell.progress_titles, std::vector<std::string>{"Extracting title 1"});
    EXPECT_FALSE(std::filesystem::exists(dir + "/title01.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/title01.chapters.xml"));
    ASSERT_FALSE(o.t.shell.status_lines.empty());
    EXPECT_NE(o.t.shell.status_lines.back().find("stopped"), std::string::npos)
        << o.t.shell.status_lines.back();
  }
}

}  // namespace
}  // namespace quillon::test
