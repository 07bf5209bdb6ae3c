#include "cli/display.h"

#include <netdb.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quillon {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Connects to a Unix socket at path (abstract when it starts with '@').
bool unix_socket_answers(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@')
    addr.sun_path[0] = '\0';
  else
    len = sizeof(addr);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  ::close(fd);
  return ok;
}

bool tcp_answers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

bool wayland_answers() {
  std::string name = env("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  if (name[0] != '/') {
    std::string runtime = env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    name = runtime + "/" + name;
  }
  return unix_socket_answers(name);
}

// DISPLAY is [host]:number[.screen]; an empty host (or "unix") is the local socket.
bool x_server_answers() {
  const std::string display = env("DISPLAY");
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 4) return false;
  const int number = std::atoi(rest.substr(0, digits).c_str());
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return unix_socket_answers("@" + socket) || unix_socket_answers(socket);
  }
  if (host[0] == '/') return unix_socket_answers(display);  // a launchd-style socket path
  return tcp_answers(host, 6000 + number);
}

}  // namespace

bool display_reachable() {
  const std::string platform = env("QT_QPA_PLATFORM");
  if (!platform.empty()) {
    // "offscreen" and "minimal" draw for nobody; other names (xcb, wayland, eglfs, vnc, ...)
    // are the user's own choice, and a named display is still probed.
    const std::string first = platform.substr(0, platform.find_first_of(":;"));
    if (first == "offscreen" || first == "minimal") return false;
    if (first != "xcb" && first != "wayland") return true;
    return first == "xcb" ? x_server_answers() : wayland_answers();
  }
  return wayland_answers() || x_server_answers();
}

}  // namespace quillon
