// What the command line will and will not write to: each refused target ends
// with exit status 1 and a message that says why, and leaves every file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}
std::string word(const std::string& path) {
  return "'" + path + "'";
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A copy of the sample title set IFO and its list file in a scratch directory
// that an unprivileged user can read.
struct Scene {
  TempDir dir;
  std::string ifo = dir.file("VTS_01_0.IFO");
  std::string ini = dir.file("VTS_01_0.INI");
  std::string ifo_bytes;
  std::string ini_text;
  Scene() {
    ::chmod(dir.path().c_str(), 0755);
    ifo_bytes = read_text(sample_path("VTS_01_0.IFO"));
    write_text(ifo, ifo_bytes);
    auto r = run_command(q("disassemble " + word(ifo) + " -o " + word(ini)));
    EXPECT_EQ(r.status, 0) << r.err;
    ini_text = read_text(ini);
  }
  // The list file's own name in a new subdirectory, made by make; the name
  // stays one that assemble takes, so only the target's kind is at stake.
  std::string in_subdirectory(const std::string& sub,
                              const std::function<void(const std::string&)>& make) {
    std::filesystem::create_directory(dir.file(sub));
    std::string target = dir.file(sub + "/VTS_01_0.INI");
    make(target);
    return target;
  }
  std::vector<std::string> hidden_files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      if (e.path().filename().string().front() == '.') out.push_back(e.path().string());
    return out;
  }
};

// Root writes into any directory: the read-only directory case runs as nobody.
std::string unprivileged() {
  return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

TEST(OutputPolicyCli, RefusedTargetsExitOneWithTheReason) {
  struct Case {
    const char* name;
    std::function<std::string(Scene&)> command;  // sets up the scene, returns the command line
    std::string message;                         // a part of standard error ("@" = the directory)
  };
  const Case cases[] = {
      {"disassemble onto its input",
       [](Scene& s) { return q("disassemble " + word(s.ifo) + " -o " + word(s.ifo)); },
       "File system error!: Can not create @/VTS_01_0.IFO: it is the input file\n"},
      {"assemble onto its input",
       [](Scene& s) { return q("assemble " + word(s.ini) + " -o " + word(s.ini)); },
       "File system error!: Can not create @/VTS_01_0.INI: it is the input file\n"},
      {"a symbolic link to the input",
       [](Scene& s) {
         return q("disassemble " + word(s.ifo) + " -o " +
                  word(s.in_subdirectory(
                      "link", [&](const std::string& t) { ::symlink(s.ifo.c_str(), t.c_str()); })));
       },
       "Can not create @/link/VTS_01_0.INI: it is the input file @/VTS_01_0.IFO\n"},
      {"a hard link to the input",
       [](Scene& s) {
         return q("disassemble " + word(s.ifo) + " -o " +
                  word(s.in_subdirectory(
                      "hard", [&](const std::string& t) { ::link(s.ifo.c_str(), t.c_str()); })));
       },
       "Can not create @/hard/VTS_01_0.INI: it is the input file @/VTS_01_0.IFO\n"},
      {"a hard link to the list file",
       [](Scene& s) {
         ::link(s.ini.c_str(), s.dir.file("VTS_01_0.NEW").c_str());
         return q("assemble " + word(s.ini) + " -o " + word(s.dir.file("VTS_01_0.NEW")));
       },
       "it is the input file @/VTS_01_0.INI\n"},
      {"a video object file the assembly measures",
       [](Scene& s) {
         // A real one: measured, it would let the assembly go on to replace it.
         write_text(s.dir.file("VTS_01_1.VOB"), read_text(sample_path("VTS_01_1.VOB")));
         return q("assemble " + word(s.ini) + " -o " + word(s.dir.file("VTS_01_1.VOB")));
       },
       "Can not create @/VTS_01_1.VOB: it is the input file\n"},
      {"a device", [](Scene& s) { return q("assemble " + word(s.ini) + " -o /dev/null"); },
       "Can not create /dev/null: it is a device\n"},
      {"a FIFO (no hang)",
       [](Scene& s) {
         return "timeout 20 " + q("disassemble " + word(s.ifo) + " -o " +
                                  word(s.in_subdirectory("fifo", [](const std::string& t) {
                                    ::mkfifo(t.c_str(), 0644);
                                  })));
       },
       "Can not create @/fifo/VTS_01_0.INI: it is a FIFO\n"},
      {"a directory",
       [](Scene& s) { return q("assemble " + word(s.ini) + " -o " + word(s.dir.path())); },
       "Can not create @: it is a directory\n"},
      {"a dangling link pointing outside",
       [](Scene& s) {
         std::filesystem::create_directory(s.dir.file("out"));
         ::symlink("../planted.INI", s.dir.file("out/VTS_01_0.INI").c_str());
         return q("disassemble " + word(s.ifo) + " -o " + word(s.dir.file("out/VTS_01_0.INI")));
       },
       "Can not create @/out/VTS_01_0.INI: it is a symbolic link to a file that does not exist\n"},
      {"a binary output on standard output",
       [](Scene& s) { return q("assemble " + word(s.ini) + " -o -"); },
       "Can not create -: standard output takes only text\n"},
      {"standard output that can not be written",
       [](Scene& s) { return "{ " + q("disassemble " + word(s.ifo) + " -o - >/dev/full") + "; }"; },
       "Can not write standard output: No space left on device\n"},
      {"a directory that can not be written",
       [](Scene& s) {
         std::filesystem::create_directory(s.dir.file("ro"));
         ::chmod(s.dir.file("ro").c_str(), 0555);
         return unprivileged() +
                q("disassemble " + word(s.ifo) + " -o " + word(s.dir.file("ro/VTS_01_0.INI")));
       },
       "Can not create @/ro/VTS_01_0.INI: can not write in directory @/ro: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    auto r = run_command(c.command(s));
    EXPECT_EQ(r.status, 1) << r.err;
    std::string message = c.message;
    for (std::size_t p = 0; (p = message.find('@', p)) != std::string::npos;
         p += s.dir.path().size())
      message.replace(p, 1, s.dir.path());
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(read_text(s.ifo), s.ifo_bytes);
    EXPECT_EQ(read_text(s.ini), s.ini_text);
    if (std::filesystem::exists(s.dir.file("VTS_01_1.VOB"))) {
      EXPECT_EQ(read_text(s.dir.file("VTS_01_1.VOB")), read_text(sample_path("VTS_01_1.VOB")));
    }
    EXPECT_FALSE(std::filesystem::exists(s.dir.file("planted.INI")));
    EXPECT_FALSE(std::filesystem::exists(s.dir.file("ro/VTS_01_0.INI")));
    EXPECT_EQ(s.hidden_files(), std::vector<std::string>{});
  }
}

TEST(OutputPolicyCli, StandardOutputAndLinksToRegularFiles) {
  Scene s;
  // The list file on standard output is the one written to a file.
  auto out = run_command(q("disassemble " + word(s.ifo) + " -o -"));
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(out.out, s.ini_text);

  // A link to a regular file is written through and stays a link; the file keeps its mode.
  std::filesystem::create_directory(s.dir.file("elsewhere"));
  const std::string real = s.dir.file("elsewhere/real.INI"), link = s.dir.file("VTS_01_0.LNK");
  write_text(real, "old");
  ::chmod(real.c_str(), 0604);
  ::symlink("elsewhere/real.INI", link.c_str());
  auto through = run_command(q("disassemble " + word(s.ifo) + " -o " + word(link)));
  EXPECT_EQ(through.status, 0) << through.err;
  EXPECT_TRUE(is_link(link));
  EXPECT_EQ(read_text(real), s.ini_text);
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  // The object file replaces the old one through its link just the same.
  const std::string object = s.dir.file("elsewhere/VTS_01_0.IFO"),
                    object_link = s.dir.file("link/VTS_01_0.IFO");
  write_text(object, "old object");
  std::filesystem::create_directory(s.dir.file("link"));
  ::symlink("../elsewhere/VTS_01_0.IFO", object_link.c_str());
  const std::string vobs =
      std::filesystem::path(sample_path("VTS_01_1.VOB")).parent_path().string();
  auto assembled = run_command(
      q("assemble " + word(s.ini) + " -o " + word(object_link) + " --vobs " + word(vobs)));
  EXPECT_EQ(assembled.status, 0) << assembled.err;
  EXPECT_TRUE(is_link(object_link));
  EXPECT_EQ(read_text(object).substr(0, 12), "DVDVIDEO-VTS");
  EXPECT_EQ(s.hidden_files(), std::vector<std::string>{});
}

// A run killed before its end leaves its temporary files (unlocked, since
// their holder is gone); the next assembly to the same files removes them and
// says so on standard error.
TEST(OutputPolicyCli, AKilledRunsTemporariesAreRemovedWithAWordByTheNextAssembly) {
  Scene s;
  std::filesystem::create_directory(s.dir.file("out"));
  const std::string object = s.dir.file("out/VTS_01_0.IFO");
  const std::string left_ifo = s.dir.file("out/.VTS_01_0.IFO.quillon-tmp");
  const std::string left_bup = s.dir.file("out/.VTS_01_0.BUP.quillon-tmp");
  write_text(left_ifo, std::string(3000, 'x'));
  write_text(left_bup, std::string(1000, 'x'));
  const std::string vobs =
      std::filesystem::path(sample_path("VTS_01_1.VOB")).parent_path().string();
  auto r =
      run_command(q("assemble " + word(s.ini) + " -o " + word(object) + " --vobs " + word(vobs)));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Removed " + left_ifo + " (3000 bytes), the unfinished temporary file of " +
                       object + " that a run killed before its end left behind"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Removed " + left_bup + " (1000 bytes)"), std::string::npos) << r.err;
  EXPECT_EQ(read_text(object).substr(0, 12), "DVDVIDEO-VTS");
  EXPECT_EQ(s.hidden_files(), std::vector<std::string>{});
}

// Whether dir holds a hidden entry: an output being written.
bool has_temporary(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().front() == '.') return true;
  return false;
}

TEST(OutputPolicyCli, AnInterruptedExtractionLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string vob = dir.file("BIG.VOB"), out = dir.file("out"), err = dir.file("err");
  // Long enough to be caught in the middle: the sample title over and over.
  const std::string title = read_text(sample_path("VTS_01_1.VOB"));
  {
    std::string big;
    for (int i = 0; i < 128; ++i) big += title;
    write_text(vob, big);
  }
  std::filesystem::create_directory(out);
  const std::string old = out + "/video.M2V";
  write_text(old, "old");

  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen(err.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      ::_exit(100);
    ::execl(QUILLON_BINARY, QUILLON_BINARY, "extract", vob.c_str(), "--video", "--force", "-d",
            out.c_str(), static_cast<char*>(nullptr));
    ::_exit(101);
  }
  bool caught = false;
  int status = 0;
  for (;;) {
    if (has_temporary(out)) {
      caught = true;
      ::kill(pid, SIGINT);
      break;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    ::usleep(100);
  }
  if (caught) ::waitpid(pid, &status, 0);
  ASSERT_TRUE(caught) << "the extraction ended before it could be interrupted";
  // Ended by the signal, or stopped by itself on it: never a success.
  EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGINT : WEXITSTATUS(status) != 0);
  EXPECT_EQ(read_text(old), "old");
  EXPECT_FALSE(has_temporary(out));
  EXPECT_NE(read_text(err).find(old), std::string::npos) << read_text(err);
}

}  // namespace
}  // namespace quillon::test
