#include "cli/display.h"

#include <netdb.h>
#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillon {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Connects to a Unix socket at path (abstract when it starts with '@'): the
// descriptor, or -1.
int unix_socket_connect(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@')
    addr.sun_path[0] = '\0';
  else
    len = sizeof(addr);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) return fd;
  ::close(fd);
  return -1;
}

bool unix_socket_answers(const std::string& path) {
  const int fd = unix_socket_connect(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int tcp_connect(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// The authorization of display number in $XAUTHORITY (or ~/.Xauthority):
// entries of family, address, number, name and data, each a big-endian
// 16-bit length before its bytes. A local entry or a wild one matches.
struct XAuth {
  std::string name, data;
};
XAuth x_authorization(const std::string& number, bool local) {
  std::string path = env("XAUTHORITY");
  if (path.empty() && !env("HOME").empty()) path = env("HOME") + "/.Xauthority";
  XAuth found;
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return found;
  char host[256] = {};
  ::gethostname(host, sizeof(host) - 1);
  auto field = [&](std::string& out) {
    const int hi = std::fgetc(f), lo = std::fgetc(f);
    if (hi == EOF || lo == EOF) return false;
    out.resize(static_cast<std::size_t>((hi << 8) | lo));
    return out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
  };
  // A file of more than a few thousand entries is no authority file.
  for (int entries = 0; entries < 4096; ++entries) {
    const int hi = std::fgetc(f), lo = std::fgetc(f);
    if (hi == EOF || lo == EOF) break;
    const int family = (hi << 8) | lo;
    std::string address, num, name, data;
    if (!field(address) || !field(num) || !field(name) || !field(data)) break;
    const bool wild = family == 0xFFFF;
    const bool this_host = family == 256 && address == host;  // FamilyLocal
    if ((wild || (local && this_host)) && (num.empty() || num == number) &&
        name == "MIT-MAGIC-COOKIE-1") {
      found = XAuth{name, data};
      break;
    }
  }
  std::fclose(f);
  return found;
}

// The X connection setup: true when the server accepts this client (its
// reply's first byte is 1), as it must before a window library can open a
// window. A server that refuses (no authorization, as under sudo or su, or a
// stale DISPLAY) or says nothing within two seconds is no display.
bool x_server_accepts(int fd, const XAuth& auth) {
  auto pad = [](std::size_t n) { return (4 - n % 4) % 4; };
  std::string request;
  request += 'l';  // little-endian
  request += '\0';
  auto put16 = [&](std::size_t v) {
    request += static_cast<char>(v & 0xFF);
    request += static_cast<char>((v >> 8) & 0xFF);
  };
  put16(11);  // protocol 11.0
  put16(0);
  put16(auth.name.size());
  put16(auth.data.size());
  put16(0);
  request += auth.name + std::string(pad(auth.name.size()), '\0');
  request += auth.data + std::string(pad(auth.data.size()), '\0');
  if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
    return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 2000) != 1) return false;
  unsigned char status = 0;
  return ::read(fd, &status, 1) == 1 && status == 1;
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
  const bool local = host.empty() || host == "unix";
  int fd = -1;
  if (local) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    fd = unix_socket_connect("@" + socket);
    if (fd < 0) fd = unix_socket_connect(socket);
  } else if (host[0] == '/') {
    fd = unix_socket_connect(display);  // a launchd-style socket path
  } else {
    fd = tcp_connect(host, 6000 + number);
  }
  if (fd < 0) return false;
  const bool accepted = x_server_accepts(fd, x_authorization(std::to_string(number), local));
  ::close(fd);
  return accepted;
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
