// What a script meets: exit statuses, help, the choice of front end without a
// display, and the installed files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/file_commands.h"
#include "cli/cli.h"
#include "cli/command_help.h"
#include "demux/demux_fixture.h"
#include "platform/file.h"
#include "support/pack_builder.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::run_command;

// Run as a script would where no window can be shown.
std::string q(const std::string& args) {
  return "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen " +
         std::string(QUILLON_BINARY) + " " + args;
}
std::string word(const std::string& path) {
  return "'" + path + "'";
}

const std::string kVob = test::sample_path("VTS_01_1.VOB");
const std::string kVts = test::sample_path("VTS_01_0.IFO");
const std::string kVmg = test::sample_path("VIDEO_TS.IFO");

TEST(ExitStatus, TellsAScriptWhatHappened) {
  test::TempDir dir;
  test::write_text(dir.file("VTS_01_0.INI"), "[vtsi_mat]\n");
  // An IFO cut inside its management table, one with no bytes and a SUP with no bytes.
  const std::string cut_ifo = dir.file("VIDEO_TS.IFO");
  test::write_text(cut_ifo, test::read_text(kVmg).substr(0, 1000));
  const std::string empty_ifo = dir.file("EMPTY.IFO"), empty_sup = dir.file("EMPTY.SUP");
  test::write_text(empty_ifo, "");
  test::write_text(empty_sup, "");
  ASSERT_EQ(::mkdir(dir.file("folder.IFO").c_str(), 0755), 0);
  struct Case {
    std::string args;
    int status;
    const char* err_part;  // in standard error, or nullptr for none at all
  } cases[] = {
      // Done.
      {word(kVob), 0, nullptr},
      {"list " + word(kVob) + " --first 518", 0, nullptr},
      {"hex " + word(kVob) + " 518", 0, nullptr},
      {"contents " + word(kVmg), 0, nullptr},
      {"help", 0, nullptr},
      {"help extract", 0, nullptr},
      {"extract --help", 0, nullptr},
      {"--version", 0, nullptr},
      // Did not do it.
      {"list " + word(kVob) + " --first 519", 1, "record 519 is not in"},
      {"hex " + word(kVob) + " 519", 1, "record 519 is not in"},
      {"details " + word(kVob) + " 100000", 1, "(it has 519 records)"},
      {"details " + word(kVts) + " 0", 1, "is not a program stream"},
      {"extract " + word(kVob) + " " + word(kVob) + " --audio -d " + word(dir.file("twice")), 1,
       "is named twice"},
      // The hex view of an IFO or SUP file is its first record only.
      {"hex " + word(kVts) + " 0", 0, nullptr},
      {"hex " + word(kVts) + " 1", 1, "record 1 is not in"},
      {"hex " + word(empty_ifo) + " 0", 1, "record 0 is not in"},
      {"hex " + word(empty_sup) + " 0", 1, "record 0 is not in"},
      // Listing an IFO is its contents page, and exits as contents does.
      {"list " + word(cut_ifo), 1, nullptr},
      {word(cut_ifo), 1, nullptr},
      {"list " + word(empty_ifo), 1, nullptr},
      {word(dir.file("none.vob")), 1, "Can not open"},
      {"list -- --help", 1, "Can not open --help"},
      // A folder where a file is wanted says so, and names the command for a disc folder.
      {"list " + word(dir.path()) + " --all", 1, "it is a directory; 'quillon disc"},
      {"hex " + word(dir.path()) + " 0", 1, "it is a directory; 'quillon disc"},
      {"contents " + word(dir.file("folder.IFO")), 1, "folder.IFO: it is a directory"},
      {"disassemble " + word(dir.file("folder.IFO")) + " -o -", 1, "folder.IFO: it is a directory"},
      {"assemble " + word(dir.file("missing/VTS_01_0.INI")), 1, "Can not open"},
      {"-asm=" + word(dir.file("gone.ini")) + " -obj=" + word(dir.file("VIDEO_TS.IFO")), 1,
       "Can not open"},
      {"{ " + q("list --all " + word(kVob)) + " >/dev/full; }", 1,
       "can not write standard output: No space left on device"},
      {"{ " + q("contents " + word(kVts)) + " >/dev/full; }", 1, "can not write standard output"},
      {"{ " + q("table " + word(kVts) + " VTSI_MAT") + " >/dev/full; }", 1,
       "can not write standard output: No space left on device"},
      {"{ " + q("disc " + word(kVmg)) + " >/dev/full; }", 1,
       "can not write standard output: No space left on device"},
      {"{ " + q("disc " + word(kVmg) + " --json") + " >/dev/full; }", 1,
       "can not write standard output: No space left on device"},
      {"{ " + q("check " + word(kVmg) + " --json") + " >/dev/full; }", 1,
       "can not write standard output: No space left on device"},
      // Usage.
      {"", 2, "usage: quillon"},
      {"frobnicate", 2, "unknown command 'frobnicate'"},
      {"frobnicate x", 2, "unknown command 'frobnicate'"},
      {"help frobnicate", 2, "unknown command"},
      {"-asm=" + word(dir.file("VTS_01_0.INI")), 2, "once each"},
      {"-asm=a.ini -obj=b.IFO --bogus", 2, "unknown argument --bogus"},
      {"list " + word(kVob) + " --count", 2, "needs a value"},
      {"hex " + word(kVob) + " x", 2, "RECORD must be a record number"},
      {"disassemble " + word(kVts) + " -o " + word(dir.file("notes.INI")), 2, "VTS_nn_0.INI"},
      {"disassemble " + word(kVmg) + " -o " + word(dir.file("VTS_01_0.INI")), 2, "VIDEO_TS.INI"},
  };
  for (const Case& c : cases) {
    const std::string command = c.args.rfind("{ ", 0) == 0 ? c.args : q(c.args);
    auto r = run_command(command);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (c.err_part)
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << c.args << "\n" << r.err;
    else
      EXPECT_EQ(r.err, "") << c.args;
  }
  // A folder alone is what opening it shows: the disc in it.
  auto folder = run_command(q(word(path_directory(kVob))));
  EXPECT_EQ(folder.status, 0) << folder.err;
  EXPECT_EQ(folder.out.rfind("Disc: ", 0), 0u) << folder.out;
  // A refused list file name writes nothing.
  EXPECT_FALSE(file_exists(dir.file("notes.INI")));
}

// A file that can not be read, or a folder that can not be written, says why,
// once, before anything is read.
TEST(ExitStatus, WhatCanNotBeReadOrWrittenSaysWhy) {
  test::TempDir dir;
  const std::string vob = dir.file("locked.VOB");
  test::write_text(vob, test::read_text(kVob));
  ASSERT_EQ(::chmod(vob.c_str(), 0), 0);
  const std::string shut = dir.file("shut");
  ASSERT_EQ(::mkdir(shut.c_str(), 0555), 0);
  // Root reads and writes anything; without these capabilities it is refused as anyone else.
  std::string as_user;
  if (::geteuid() == 0) {
    if (run_command("command -v setpriv").status != 0) GTEST_SKIP() << "root, and no setpriv";
    as_user =
        "setpriv --inh-caps=-dac_override,-dac_read_search "
        "--bounding-set=-dac_override,-dac_read_search ";
  }
  const std::string disc = path_directory(path_directory(kVob));
  struct Case {
    std::string args, says;
  } cases[] = {
      {"list " + word(vob), "Can not open " + vob + ": Permission denied"},
      {"hex " + word(vob) + " 0", "Can not open " + vob + ": Permission denied"},
      {"extract " + word(kVob) + " --audio -d " + word(shut),
       "quillon extract: can not write in the directory " + shut + ": Permission denied\n"},
      {"extract " + word(disc) + " --title 1 -d " + word(shut),
       "quillon extract: can not write in the directory " + shut + ": Permission denied\n"},
  };
  for (const Case& c : cases) {
    auto r = run_command(as_user + q(c.args));
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  auto title = run_command(as_user + q(cases[3].args));
  EXPECT_EQ(title.err, cases[3].says) << "said once, and nothing else";
}

// Parts named against their numbers are read as given, with a warning.
TEST(ExitStatus, PartsOutOfOrderAreReadAsGivenWithAWarning) {
  test::TempDir dir;
  const std::string one = dir.file("VTS_01_1.VOB"), two = dir.file("vts_01_2.vob"),
                    other = dir.file("VTS_02_1.VOB");
  test::write_records(one, {test::ac3_pack(0x80, test::pattern(100, 1))});
  test::write_records(two, {test::ac3_pack(0x80, test::pattern(100, 2))});
  test::write_records(other, {test::ac3_pack(0x80, test::pattern(100, 3))});
  struct Case {
    std::string first, second;
    int first_pattern, second_pattern;
    const char* warning;  // nullptr: none
  } cases[] = {
      {two, one, 2, 1,
       "quillon extract: warning: the parts are not in the order of their numbers "
       "(vts_01_2.vob before VTS_01_1.VOB); they are read in the order given\n"},
      {one, two, 1, 2, nullptr},
      // Parts of two title sets are two titles, not one: read as one stream, with a warning.
      {one, other, 1, 3,
       "quillon extract: warning: the parts are of different title sets (VTS_01_1.VOB of title "
       "set 1, VTS_02_1.VOB of title set 2); they are read as one stream\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = dir.file("out" + std::to_string(++n));
    auto r = run_command(
        q("extract " + word(c.first) + " " + word(c.second) + " --audio -d " + word(out)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning ? c.warning : "");
    test::ByteVec expected = test::pattern(100, c.first_pattern);
    test::ByteVec later = test::pattern(100, c.second_pattern);
    expected.insert(expected.end(), later.begin(), later.end());
    EXPECT_TRUE(test::same_bytes(expected, test::read_bytes(out + "/audio00.AC3")));
  }
}

TEST(ExitStatus, QuestionsAnsweredYesAreWarnings) {
  test::TempDir dir;
  // A title VOB whose length is not a whole number of records: the assembler asks.
  test::write_records(dir.file("VTS_01_1.VOB"), {test::PackBuilder().pes(0xBE).build()});
  test::write_text(dir.file("VTS_01_1.VOB"), test::read_text(dir.file("VTS_01_1.VOB")) + "x");
  const std::string list = dir.file("VTS_01_0.INI"), object = dir.file("VTS_01_0.IFO");
  auto d = run_command(q("disassemble " + word(kVts) + " -o " + word(list)));
  ASSERT_EQ(d.status, 0) << d.err;
  for (const std::string& args : {"assemble " + word(list) + " --yes",
                                  "-asm=" + word(list) + " -obj=" + word(object) + " --yes"}) {
    std::remove(object.c_str());
    auto r = run_command(q(args));
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("answered Yes"), std::string::npos) << args << "\n" << r.err;
    EXPECT_TRUE(file_exists(object)) << args;
  }
  std::remove(object.c_str());
  auto no = run_command(q("-obj=" + word(object) + " -asm=" + word(list)));
  EXPECT_EQ(no.status, 1) << no.err;
  EXPECT_NE(no.err.find("answered No (use --yes to answer Yes)"), std::string::npos) << no.err;
  EXPECT_FALSE(file_exists(object));
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(NoDisplay, FileAloneIsPrintedAsOpenShowsIt) {
  for (const std::string& path : {kVob, kVts, kVmg}) {
    auto r = run_command(q(word(path)));
    ASSERT_EQ(r.status, 0) << path << "\n" << r.err;
    test::TestSession t;
    open_path(t.session(), path, false);
    EXPECT_EQ(split_lines(r.out), t.lines()) << path;
  }
  // Without any platform named, only the missing display decides.
  auto bare_env = run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              std::string(QUILLON_BINARY) + " " + word(kVob));
  EXPECT_EQ(bare_env.status, 0) << bare_env.err;
  EXPECT_EQ(bare_env.out.rfind("000000 Navigations  SCR 0.000\n", 0), 0u);
  // Scripts can ask, and are told no window can be shown here.
  EXPECT_EQ(run_command(q("--has-window")).status, 1);
  auto bare = run_command(q(""));
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("quillon help [COMMAND]"), std::string::npos) << bare.err;
}

TEST(NoDisplay, FifoNamedLikeAVobIsRefusedNotWaitedOn) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe.VOB");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // timeout turns a hang into status 124.
  auto r = run_command("timeout 10 " + q(word(fifo)));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("it is not a regular file"), std::string::npos) << r.err;
}

TEST(Help, EveryCommandDescribesEachOptionItTakes) {
  for (const CliCommand& c : cli_commands()) {
    auto r = run_command(q(std::string(c.name) + " --help"));
    ASSERT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, run_command(q(std::string("help ") + c.name)).out) << c.name;
    EXPECT_EQ(r.out.rfind(std::string("usage: quillon ") + c.name + " " + c.usage + "\n", 0), 0u)
        << r.out;
    const CommandHelp* h = help_for(c.name);
    ASSERT_NE(h, nullptr) << c.name;
    std::vector<std::string> parsed = c.value_options;
    parsed.insert(parsed.end(), c.flag_options.begin(), c.flag_options.end());
    for (const std::string& option : parsed) {
      bool described = false;
      for (const OptionHelp& o : h->options) described = described || option == o.option;
      EXPECT_TRUE(described) << c.name << " " << option;
      EXPECT_NE(r.out.find("\n  " + option + " "), std::string::npos) << c.name << " " << option;
    }
    // And nothing is described that the parser would refuse.
    for (const OptionHelp& o : h->options)
      EXPECT_NE(std::find(parsed.begin(), parsed.end(), o.option), parsed.end())
          << c.name << " " << o.option;
  }
  // The extraction names its output files.
  auto extract = run_command(q("help extract"));
  for (const char* name : {"audioNN.AC3", "audioNN.MPA", "audioNN.WAV", "video.M2V",
                           "stills0001.m2v", "subpictureSSNNNN.SUP"})
    EXPECT_NE(extract.out.find(name), std::string::npos) << name;
}

// The page as man shows its text: font changes dropped, escaped hyphens plain.
std::string man_text(const std::string& roff) {
  std::string out;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff.compare(i, 3, "\\fB") == 0 || roff.compare(i, 3, "\\fR") == 0 ||
        roff.compare(i, 3, "\\fI") == 0) {
      i += 2;
    } else if (roff.compare(i, 2, "\\-") == 0) {
      out += '-';
      ++i;
    } else {
      out += roff[i];
    }
  }
  return out;
}

TEST(Install, BinaryDesktopFileIconAndAManPageThatAgreesWithHelp) {
  test::TempDir prefix;
  auto install = run_command("cmake --install '" + std::string(QUILLON_BUILD_DIR) + "' --prefix " +
                             word(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.err;
  const std::string bin = prefix.file("bin/quillon");
  EXPECT_EQ(run_command(bin + " --version").out, "quillon " QUILLON_VERSION "\n");

  const std::string man = man_text(test::read_text(prefix.file("share/man/man1/quillon.1")));
  ASSERT_FALSE(man.empty());
  auto help = run_command(q("--help"));
  int usage_lines = 0;
  for (const std::string& line : split_lines(help.out)) {
    auto at = line.find("quillon ");
    if (line.rfind("usage: ", 0) != 0 && line.rfind("       quillon", 0) != 0) continue;
    ++usage_lines;
    EXPECT_NE(man.find(line.substr(at)), std::string::npos) << line.substr(at);
  }
  EXPECT_EQ(usage_lines, static_cast<int>(cli_commands().size()) + 3);
  for (const CliCommand& c : cli_commands())
    for (const OptionHelp& o : help_for(c.name)->options)
      EXPECT_NE(man.find(o.text), std::string::npos) << c.name << " " << o.option;

  if (QUILLON_GUI_BUILT) {
    const std::string desktop = test::read_text(prefix.file("share/applications/quillon.desktop"));
    EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nExec=quillon %f\n"), std::string::npos);
    // The icon the entry names is installed where icon themes look.
    EXPECT_NE(desktop.find("\nIcon=quillon\n"), std::string::npos);
    EXPECT_TRUE(file_exists(prefix.file("share/icons/hicolor/scalable/apps/quillon.svg")));
  }
}

}  // namespace
}  // namespace quillon
