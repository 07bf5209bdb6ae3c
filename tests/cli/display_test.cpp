// Whether a window could be shown: decided from the environment and from
// whether the display's socket answers, before any window library starts.
#include "cli/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace quillon {
namespace {

// Sets or removes environment variables for one test and puts them back after.
class Environment {
 public:
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void set(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A Unix socket that accepts connections, as a display server's does.
struct ListeningSocket {
  explicit ListeningSocket(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
         ::listen(fd, 4) == 0;
  }
  ~ListeningSocket() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  bool ok = false;
};

TEST(Display, ReachableOnlyWhereASocketAnswersOrAPlatformIsNamed) {
  test::TempDir dir;
  Environment env;
  env.set("DISPLAY", nullptr);
  env.set("QT_QPA_PLATFORM", nullptr);
  env.set("XDG_RUNTIME_DIR", dir.path().c_str());
  env.set("WAYLAND_DISPLAY", "wayland-test");
  // Named but nobody listening: no window.
  EXPECT_FALSE(display_reachable());
  ListeningSocket server(dir.file("wayland-test"));
  ASSERT_TRUE(server.ok);
  EXPECT_TRUE(display_reachable());
  // An offscreen platform draws for nobody, whatever answers.
  env.set("QT_QPA_PLATFORM", "offscreen");
  EXPECT_FALSE(display_reachable());
  env.set("QT_QPA_PLATFORM", "wayland");
  EXPECT_TRUE(display_reachable());
  // The X platform asks the X server, which is not there.
  env.set("QT_QPA_PLATFORM", "xcb");
  env.set("DISPLAY", ":4711");
  EXPECT_FALSE(display_reachable());
  env.set("QT_QPA_PLATFORM", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  for (const char* display : {"", "nonsense", ":", ":x", "host:123456"}) {
    env.set("DISPLAY", display);
    EXPECT_FALSE(display_reachable()) << display;
  }
}

}  // namespace
}  // namespace quillon
