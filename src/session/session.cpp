#include "session/session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillon {

namespace {
std::string home_directory() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}
}  // namespace

SessionConfig default_config() {
  SessionConfig c;
  c.default_dir = home_directory();
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    base = x;
  else
    base = c.default_dir + "/.config";
  c.settings_path = base + "/falvane/falvane.ini";
  return c;
}

}  // namespace quillon
