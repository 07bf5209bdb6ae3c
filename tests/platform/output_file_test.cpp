// The one output policy: what may be written, how it is replaced, and what a
// failure, a stop or an interrupt leaves behind.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/profile_file.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists_as_anything(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Hidden entries left in a directory: the temporary files.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename().string().front() == '.') out.push_back(e.path().string());
  return out;
}

mode_t current_umask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// Runs body in a child process and returns its exit status, or 128 + the signal
// that ended it.
int in_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

struct Scratch {
  TempDir dir;
  std::string input = dir.file("VTS_01_0.IFO");
  std::string outside = dir.file("outside");
  OutputPolicy policy;
  Scratch() {
    write_text(input, "input");
    std::filesystem::create_directory(outside);
    std::filesystem::create_directory(dir.file("out"));
    policy.add_input(input);
  }
  std::string out(const std::string& name) const { return dir.file("out/" + name); }
};

TEST(OutputFile, TheRulesForEveryKindOfTarget) {
  struct Case {
    const char* name;
    std::function<std::string(Scratch&)> make;  // sets up the scene, returns the target
    OutputProblem refused;                      // none: it is written
    std::string reason;                         // part of the reason ("DIR" = out/)
    std::function<void(Scratch&, const std::string&)> after = nullptr;
  };
  const mode_t new_mode = 0666 & ~current_umask();
  const Case cases[] = {
      {"new file", [](Scratch& s) { return s.out("new.ini"); }, OutputProblem::none, "",
       [&](Scratch&, const std::string& t) {
         EXPECT_EQ(read_text(t), "new");
         EXPECT_EQ(mode_of(t), new_mode);
       }},
      {"existing file keeps its mode",
       [](Scratch& s) {
         write_text(s.out("old.ini"), "old content");
         ::chmod(s.out("old.ini").c_str(), 0640);
         return s.out("old.ini");
       },
       OutputProblem::none, "",
       [](Scratch&, const std::string& t) {
         EXPECT_EQ(read_text(t), "new");
         EXPECT_EQ(mode_of(t), 0640u);
       }},
      {"executable keeps its mode",
       [](Scratch& s) {
         write_text(s.out("run.sh"), "old");
         ::chmod(s.out("run.sh").c_str(), 0751);
         return s.out("run.sh");
       },
       OutputProblem::none, "",
       [](Scratch&, const std::string& t) { EXPECT_EQ(mode_of(t), 0751u); }},
      {"link to a regular file is written through",
       [](Scratch& s) {
         write_text(s.dir.file("outside/real.txt"), "old");
         ::symlink("../outside/real.txt", s.out("link.txt").c_str());
         return s.out("link.txt");
       },
       OutputProblem::none, "",
       [](Scratch& s, const std::string& t) {
         EXPECT_TRUE(is_link(t)) << "the link stays a link";
         EXPECT_EQ(read_text(s.dir.file("outside/real.txt")), "new");
       }},
      {"the input by its own name", [](Scratch& s) { return s.input; }, OutputProblem::is_input,
       "it is the input file"},
      {"a hard link to the input",
       [](Scratch& s) {
         ::link(s.input.c_str(), s.out("VTS_01_0.INI").c_str());
         return s.out("VTS_01_0.INI");
       },
       OutputProblem::is_input, "it is the input file "},
      {"a symbolic link to the input",
       [](Scratch& s) {
         ::symlink(s.input.c_str(), s.out("VTS_01_0.INI").c_str());
         return s.out("VTS_01_0.INI");
       },
       OutputProblem::is_input, "it is the input file "},
      {"a device", [](Scratch&) { return std::string("/dev/null"); }, OutputProblem::not_regular,
       "it is a device"},
      {"a FIFO",
       [](Scratch& s) {
         ::mkfifo(s.out("fifo").c_str(), 0644);
         return s.out("fifo");
       },
       OutputProblem::not_regular, "it is a FIFO"},
      {"a directory", [](Scratch& s) { return s.outside; }, OutputProblem::not_regular,
       "it is a directory"},
      {"a link to a device",
       [](Scratch& s) {
         ::symlink("/dev/null", s.out("null").c_str());
         return s.out("null");
       },
       OutputProblem::not_regular, "it is a device"},
      {"a dangling link does not send the data outside",
       [](Scratch& s) {
         ::symlink("../outside/planted", s.out("x.AC3").c_str());
         return s.out("x.AC3");
       },
       OutputProblem::not_regular, "symbolic link to a file that does not exist",
       [](Scratch& s, const std::string& t) {
         EXPECT_FALSE(exists_as_anything(s.dir.file("outside/planted")));
         EXPECT_TRUE(is_link(t));
       }},
      {"a missing directory", [](Scratch& s) { return s.out("no/such/x.txt"); },
       OutputProblem::cannot_create,
       "can not write in directory DIR/no/such: No such file or directory"},
      // A file where a folder would be is read as a disc image: never written into.
      {"a file as directory", [](Scratch& s) { return s.input + "/VIDEO_TS/x.txt"; },
       OutputProblem::in_image,
       "VTS_01_0.IFO, and nothing is ever written into an image; write outside it instead, for "
       "example to "},
      {"no name", [](Scratch&) { return std::string(); }, OutputProblem::no_name, "no file name"},
      {"a directory name", [](Scratch& s) { return s.out(""); }, OutputProblem::no_name,
       "no file name"},
      {"standard output where it is not offered", [](Scratch&) { return std::string("-"); },
       OutputProblem::no_standard_output, "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const std::string target = c.make(s);
    const bool was_regular = std::filesystem::is_regular_file(target);
    const std::string before = was_regular ? read_text(target) : std::string();
    {
      OutputFile out = OutputFile::create(target, s.policy);
      EXPECT_EQ(out.problem(), c.refused) << out.reason();
      if (c.refused == OutputProblem::none) {
        ASSERT_TRUE(out.is_open()) << out.message();
        EXPECT_TRUE(out.write(std::string_view("new")));
        if (was_regular) {
          EXPECT_EQ(read_text(target), before) << "nothing changes before commit";
        }
        EXPECT_TRUE(out.commit()) << out.message();
        EXPECT_EQ(out.message(), "");
      } else {
        EXPECT_FALSE(out.is_open());
        EXPECT_FALSE(out.write(std::string_view("new")));
        EXPECT_FALSE(out.commit());
        std::string reason = c.reason;
        if (auto p = reason.find("DIR"); p != std::string::npos)
          reason.replace(p, 3, s.dir.file("out"));
        EXPECT_NE(out.reason().find(reason), std::string::npos) << out.reason();
        EXPECT_EQ(out.message(), "Can not create " + target + ": " + out.reason());
        if (was_regular) {
          EXPECT_EQ(read_text(target), before);
        }
      }
    }
    EXPECT_EQ(read_text(s.input), "input") << "the input is never touched";
    EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(live_output_count(), 0u);
    if (c.after) c.after(s, target);
  }
}

TEST(OutputFile, ALinkInAStickySharedFolderIsFollowedOnlyWhenItsOwnerMayBeTrusted) {
  // The folder everyone may write, as the temporary folder is; the target a
  // file of ours outside it. Another user's link there must not reach it.
  TempDir dir;
  const std::string shared = dir.file("shared"), victim = dir.file("ours");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  write_text(victim, "precious");
  const std::string link = shared + "/VTS_01_0.INI";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  const uid_t stranger = ::geteuid() + 4321;
  if (::lchown(link.c_str(), stranger, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "giving the link to another user needs root";
  {
    OutputFile out = OutputFile::create(link, {});
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(out.problem(), OutputProblem::not_regular);
    EXPECT_NE(out.message().find("owned by neither you nor the folder's owner"), std::string::npos)
        << out.message();
  }
  EXPECT_EQ(read_text(victim), "precious");
  // The folder's owner may lay links in it, and so may we; outside a sticky
  // shared folder any link to a regular file is written through.
  for (bool folder_of_stranger : {true, false}) {
    if (folder_of_stranger)
      ASSERT_EQ(::chown(shared.c_str(), stranger, static_cast<gid_t>(-1)), 0);
    else
      ASSERT_EQ(::lchown(link.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    OutputFile out = OutputFile::create(link, {});
    ASSERT_TRUE(out.is_open()) << out.message();
    const std::string text = folder_of_stranger ? "by the folder's owner" : "ours";
    ASSERT_TRUE(out.write(std::string_view(text)) && out.commit());
    EXPECT_EQ(read_text(victim), text);
  }
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  ASSERT_EQ(::lchown(link.c_str(), stranger, static_cast<gid_t>(-1)), 0);
  OutputFile plain = OutputFile::create(link, {});
  EXPECT_TRUE(plain.is_open()) << plain.message();
}

TEST(OutputFile, OnlyCompleteContentReplacesAFile) {
  Scratch s;
  const std::string old = s.out("old.txt");
  write_text(old, "old");
  {
    OutputFile out = OutputFile::create(old, s.policy);
    ASSERT_TRUE(out.write(std::string_view("half")));
    EXPECT_EQ(live_output_count(), 1u);
    // Dropped without commit.
  }
  EXPECT_EQ(read_text(old), "old");
  {
    OutputFile out = OutputFile::create(old, s.policy);
    out.write(std::string_view("half"));
    out.abandon();
    EXPECT_EQ(out.message(), old + " was not written; the old file is kept");
    EXPECT_FALSE(out.commit());
  }
  {
    // A part is never committed over an existing file.
    OutputFile out = OutputFile::create(old, s.policy);
    out.write(std::string_view("part"));
    EXPECT_FALSE(out.keep_partial());
  }
  EXPECT_EQ(read_text(old), "old");
  {
    // A new file may keep its part when the caller wants it, even after a
    // failed write, under a name that says it is one.
    OutputFile out = OutputFile::create(s.out("new.AC3"), s.policy);
    EXPECT_FALSE(exists_as_anything(s.out("new.AC3"))) << "nothing under the name until commit";
    out.write(std::string_view("part"));
    out.fail("Input/output error");
    EXPECT_FALSE(out.write(std::string_view("more")));
    EXPECT_TRUE(out.keep_partial());
    EXPECT_EQ(out.partial_name(), s.out("new.AC3.partial"));
    EXPECT_EQ(out.message(), "Can not write " + s.out("new.AC3") +
                                 ": Input/output error; what was written is kept as " +
                                 s.out("new.AC3.partial"));
  }
  EXPECT_FALSE(exists_as_anything(s.out("new.AC3")));
  EXPECT_EQ(read_text(s.out("new.AC3.partial")), "part");
  for (const char* next : {"new.AC3.partial-2", "new.AC3.partial-3"}) {
    // An older part is never replaced by a newer one.
    OutputFile out = OutputFile::create(s.out("new.AC3"), s.policy);
    out.write(std::string_view(next));
    EXPECT_TRUE(out.keep_partial());
    EXPECT_EQ(out.partial_name(), s.out(next));
    EXPECT_EQ(read_text(s.out(next)), next);
  }
  EXPECT_EQ(read_text(s.out("new.AC3.partial")), "part");
  EXPECT_FALSE(exists_as_anything(s.out("new.AC3")));
  for (int k = 4; k <= 9; ++k) write_text(s.out("new.AC3.partial-" + std::to_string(k)), "older");
  {
    OutputFile out = OutputFile::create(s.out("new.AC3"), s.policy);
    out.write(std::string_view("tenth"));
    EXPECT_FALSE(out.keep_partial());
    EXPECT_EQ(out.message(),
              "Can not write " + s.out("new.AC3") + ": its parts " + s.out("new.AC3") +
                  ".partial to .partial-9 exist already; what was written is removed");
  }
  EXPECT_EQ(read_text(s.out("new.AC3.partial-9")), "older");
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
  {
    // A moved output is one output.
    OutputFile a = OutputFile::create(s.out("moved.txt"), s.policy);
    OutputFile b = std::move(a);
    b.write(std::string_view("moved"));
    EXPECT_TRUE(b.commit());
  }
  EXPECT_EQ(read_text(s.out("moved.txt")), "moved");
  {
    // A file that appears under a new target's name meanwhile is left alone.
    OutputFile out = OutputFile::create(s.out("raced.txt"), s.policy);
    out.write(std::string_view("mine"));
    write_text(s.out("raced.txt"), "theirs");
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.problem(), OutputProblem::write_failed);
  }
  EXPECT_EQ(read_text(s.out("raced.txt")), "theirs");
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(live_output_count(), 0u);

  OutputPolicy keep = s.policy;
  keep.keep_existing = true;
  OutputFile kept = OutputFile::create(old, keep);
  EXPECT_EQ(kept.problem(), OutputProblem::exists);
  EXPECT_EQ(kept.message(), "Can not create " + old + ": the file exists and is kept");
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNamesIt) {
  Scratch s;
  const std::string old = s.out("big.M2V");
  write_text(old, "old");
  // The file size limit makes the write fail as a full disk would.
  int rc = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    OutputFile out = OutputFile::create(old, s.policy);
    std::string block(8192, 'x');
    if (out.write(std::string_view(block))) return 10;
    if (out.commit()) return 11;
    std::string expected =
        "Can not write " + old + ": " + std::strerror(EFBIG) + "; the old file is kept";
    return out.message() == expected ? 0 : 12;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(read_text(old), "old");
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
}

TEST(OutputFile, AnUnwritableDirectoryIsNamedWithTheReason) {
  Scratch s;
  const std::string ro = s.dir.file("ro");
  std::filesystem::create_directory(ro);
  write_text(ro + "/old.txt", "old");
  ::chmod(s.dir.path().c_str(), 0755);
  ::chmod(ro.c_str(), 0555);
  ::chmod((ro + "/old.txt").c_str(), 0666);
  int rc = in_child([&] {
    // Root writes anywhere: the check runs as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 20;
    const std::string expected_reason =
        "can not write in directory " + ro + ": " + std::strerror(EACCES);
    for (const char* name : {"/new.txt", "/old.txt"}) {
      OutputFile out = OutputFile::create(ro + name);
      if (out.is_open()) return 21;
      if (out.reason() != expected_reason) return 22;
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(read_text(ro + "/old.txt"), "old");
  EXPECT_FALSE(exists_as_anything(ro + "/new.txt"));
}

TEST(OutputFile, StandardOutputWhereTheOutputIsText) {
  Scratch s;
  OutputPolicy text = s.policy;
  text.standard_output = true;
  const std::string captured = s.out("stdout.txt");
  int rc = in_child([&] {
    if (!std::freopen(captured.c_str(), "w", stdout)) return 30;
    OutputFile out = OutputFile::create("-", text);
    if (!out.is_open() || !out.is_standard_output()) return 31;
    if (!out.write(std::string_view("[vtsi_mat]\n")) || !out.commit()) return 32;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(read_text(captured), "[vtsi_mat]\n");
  rc = in_child([&] {
    if (!std::freopen("/dev/full", "w", stdout)) return 30;
    OutputFile out = OutputFile::create("-", text);
    if (!out.is_open()) return 31;
    if (out.write(std::string_view("x")) || out.commit()) return 32;
    return out.message() == "Can not write standard output: " + std::string(std::strerror(ENOSPC))
               ? 0
               : 33;
  });
  EXPECT_EQ(rc, 0);
  // Standard output that is the input file (a shell redirection) is refused too.
  rc = in_child([&] {
    if (!std::freopen(s.input.c_str(), "a", stdout)) return 30;
    OutputFile out = OutputFile::create("-", text);
    return out.problem() == OutputProblem::is_input ? 0 : 31;
  });
  EXPECT_EQ(rc, 0);
}

TEST(OutputFile, AnInterruptRemovesTemporariesAndNamesTheOutputs) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Scratch s;
    const std::string old = s.out("old.ini"), fresh = s.out("fresh.M2V"),
                      partial = s.out("partial.AC3"), err = s.dir.file("stderr");
    write_text(old, "old");
    int rc = in_child([&] {
      if (!std::freopen(err.c_str(), "w", stderr)) return 40;
      install_output_interrupt_handlers();
      OutputFile a = OutputFile::create(old, s.policy);
      OutputFile b = OutputFile::create(fresh, s.policy);
      OutputFile c = OutputFile::create(partial, s.policy);
      c.keep_partial_on_interrupt(true);
      a.write(std::string_view("new"));
      b.write(std::string_view("new"));
      c.write(std::string_view("so far"));
      ::raise(sig);
      return 41;  // not reached: the signal ends the process
    });
    EXPECT_EQ(rc, 128 + sig);
    EXPECT_EQ(read_text(old), "old");
    EXPECT_FALSE(exists_as_anything(fresh));
    EXPECT_FALSE(exists_as_anything(partial));
    EXPECT_EQ(read_text(partial + ".partial"), "so far");
    EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
    std::string text = read_text(err);
    EXPECT_NE(text.find("Interrupted: " + old + " was not written; the old file is kept\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Interrupted: " + fresh + " was not written\n"), std::string::npos);
    EXPECT_NE(text.find("Interrupted: " + partial +
                        " is not finished; what was written is kept as " + partial + ".partial\n"),
              std::string::npos)
        << text;
  }
}

TEST(OutputFile, ACommandThatStopsByItselfGetsTheFirstInterrupt) {
  Scratch s;
  const std::string part = s.out("part.M2V"), old = s.out("old.AC3"), err = s.dir.file("stderr");
  write_text(old, "old");
  static volatile std::sig_atomic_t stop = 0;
  int rc = in_child([&] {
    if (!std::freopen(err.c_str(), "w", stderr)) return 50;
    install_output_interrupt_handlers();
    arm_interrupt_stop(&stop);
    OutputFile a = OutputFile::create(part, s.policy);
    OutputFile b = OutputFile::create(old, s.policy);
    a.write(std::string_view("so far"));
    b.write(std::string_view("so far"));
    ::raise(SIGINT);
    if (stop != 1) return 51;
    if (live_output_count() != 2) return 52;
    // The command's own stop: the new file keeps its part, the old one stays.
    if (!a.keep_partial() || b.keep_partial()) return 53;
    arm_interrupt_stop(nullptr);
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(read_text(part + ".partial"), "so far");
  EXPECT_EQ(read_text(old), "old");
  EXPECT_EQ(read_text(err), "");

  // A second interrupt does not wait for the command.
  rc = in_child([&] {
    install_output_interrupt_handlers();
    stop = 0;
    arm_interrupt_stop(&stop);
    OutputFile a = OutputFile::create(s.out("second.M2V"), s.policy);
    a.write(std::string_view("so far"));
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    return 54;
  });
  EXPECT_EQ(rc, 128 + SIGTERM);
  EXPECT_FALSE(exists_as_anything(s.out("second.M2V")));
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
}

// kill -9 gives no handler a chance: the temporary file stays, and the next
// run that writes the same target removes it and says so. Nothing that is not
// ours, or that a live run holds, is touched.
TEST(OutputFile, ARunKilledBeforeItsEndLeavesATemporaryTheNextRunRemoves) {
  Scratch s;
  const std::string video = s.out("video.M2V"), old = s.out("old.IFO");
  write_text(old, "old");
  for (const std::string& target : {video, old}) {
    int rc = in_child([&] {
      OutputFile a = OutputFile::create(target, s.policy);
      a.write(std::string(5000, 'x'));
      ::raise(SIGKILL);
      return 60;
    });
    EXPECT_EQ(rc, 128 + SIGKILL);
  }
  const std::string video_temp = s.out(".video.M2V.quillon-tmp");
  const std::string old_temp = s.out(".old.IFO.quillon-tmp");
  std::vector<std::string> left = leftovers(s.dir.path());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{old_temp, video_temp}));
  EXPECT_FALSE(exists_as_anything(video));
  EXPECT_EQ(read_text(old), "old");

  {
    OutputFile a = OutputFile::create(video, s.policy);
    ASSERT_TRUE(a.is_open()) << a.message();
    EXPECT_EQ(a.note(), "Removed " + video_temp +
                            " (5000 bytes), the unfinished temporary file of " + video +
                            " that a run killed before its end left behind");
    // Only the leftover of the target being written: the other waits for its own.
    EXPECT_TRUE(exists_as_anything(old_temp));
    a.write(std::string_view("new"));
    ASSERT_TRUE(a.commit()) << a.message();
  }
  EXPECT_EQ(read_text(video), "new");
  EXPECT_FALSE(exists_as_anything(video_temp));
  {
    OutputFile b = OutputFile::create(old, s.policy);
    EXPECT_NE(b.note().find("Removed " + old_temp), std::string::npos) << b.note();
    b.write(std::string_view("replaced"));
    ASSERT_TRUE(b.commit());
  }
  EXPECT_EQ(read_text(old), "replaced");
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});

  // Two runs writing one target at once: the second takes a name of its own
  // and neither touches the other's file.
  {
    OutputFile first = OutputFile::create(video, s.policy);
    OutputFile second = OutputFile::create(video, s.policy);
    EXPECT_EQ(first.note(), "");
    EXPECT_EQ(second.note(), "");
    first.write(std::string_view("first"));
    second.write(std::string_view("second"));
    EXPECT_TRUE(second.commit()) << second.message();
    EXPECT_TRUE(first.commit()) << first.message();
  }
  EXPECT_EQ(read_text(video), "first");
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});

  // Files that only look like ours stay: a link, another user's, an unlocked
  // file of the old naming, and one a live process holds locked.
  const std::string target = s.out("t.AC3");
  const std::string fixed = s.out(".t.AC3.quillon-tmp");
  write_text(s.out("elsewhere"), "kept");
  ASSERT_EQ(::symlink(s.out("elsewhere").c_str(), fixed.c_str()), 0);
  write_text(s.out(".t.AC3.0123456789ab"), "kept");
  {
    OutputFile a = OutputFile::create(target, s.policy);
    EXPECT_EQ(a.note(), "");
    a.write(std::string_view("t"));
    EXPECT_TRUE(a.commit());
  }
  EXPECT_TRUE(is_link(fixed));
  EXPECT_EQ(read_text(s.out("elsewhere")), "kept");
  EXPECT_EQ(read_text(s.out(".t.AC3.0123456789ab")), "kept");
  ASSERT_EQ(::unlink(fixed.c_str()), 0);
  ASSERT_EQ(::mkdir(fixed.c_str(), 0755), 0);
  {
    OutputFile a = OutputFile::create(target, s.policy);
    EXPECT_EQ(a.note(), "");
    a.write(std::string_view("beside a folder"));
    EXPECT_TRUE(a.commit()) << a.message();
  }
  EXPECT_EQ(read_text(target), "beside a folder");
  ASSERT_EQ(::rmdir(fixed.c_str()), 0);
  if (::geteuid() == 0) {
    write_text(fixed, "a stranger's");
    ASSERT_EQ(::chown(fixed.c_str(), 65534, 65534), 0);
    OutputFile a = OutputFile::create(target, s.policy);
    EXPECT_EQ(a.note(), "");
    EXPECT_EQ(read_text(fixed), "a stranger's");
    ASSERT_EQ(::unlink(fixed.c_str()), 0);
  }
  {
    // A run alive in another process, its file locked.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      OutputFile a = OutputFile::create(target, s.policy);
      a.write(std::string_view("live"));
      char c = 1;
      if (::write(ready[1], &c, 1) != 1) ::_exit(61);
      if (::read(release[0], &c, 1) != 1) ::_exit(62);
      ::_exit(a.commit() ? 0 : 63);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(exists_as_anything(fixed));
    {
      OutputFile mine = OutputFile::create(target, s.policy);
      EXPECT_EQ(mine.note(), "");
      mine.abandon();
    }
    EXPECT_TRUE(exists_as_anything(fixed));
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_text(target), "live");
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  }
  std::filesystem::remove(s.out(".t.AC3.0123456789ab"));
  EXPECT_EQ(leftovers(s.dir.path()), std::vector<std::string>{});
}

TEST(OutputFile, WholeFilesAndTheProfileFile) {
  Scratch s;
  const std::string t = s.out("whole.txt");
  EXPECT_TRUE(write_output_file(t, "abc"));
  EXPECT_EQ(read_text(t), "abc");
  OutputResult r = write_output_file(s.input, "abc", s.policy);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message, "Can not create " + s.input + ": it is the input file");
  EXPECT_EQ(read_text(s.input), "input");

  // A profile file is saved by the same rules.
  ProfileFile ini;
  ini.set("vtsi_mat", "vts_id", "DVDVIDEO-VTS");
  EXPECT_FALSE(ini.save(s.input, s.policy));
  EXPECT_EQ(read_text(s.input), "input");
  EXPECT_EQ(ini.save("/dev/null").message, "Can not create /dev/null: it is a device");
  EXPECT_TRUE(ini.save(s.out("VTS_01_0.INI"), s.policy));
  EXPECT_EQ(read_text(s.out("VTS_01_0.INI")), "[vtsi_mat]\nvts_id=DVDVIDEO-VTS\n");
}

}  // namespace
}  // namespace quillon
