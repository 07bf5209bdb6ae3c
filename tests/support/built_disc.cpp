#include "support/built_disc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <sstream>

#include "support/temp_dir.h"

namespace quillon::test {

namespace {

std::string folder_name(const std::string& options) {
  std::string name;
  for (char c : options) name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return name;
}

// Holds an exclusive lock on a file while it lives, so parallel tests build a disc once.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string joined(const std::vector<std::string>& w, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

// Whole numbers and "0x" hex; false on anything else.
bool to_int(const std::string& s, int& out) {
  int base = 10;
  const char* begin = s.data();
  const char* end = begin + s.size();
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  auto [ptr, ec] = std::from_chars(begin, end, out, base);
  return ec == std::errc() && ptr == end && begin != end;
}

// "6.000" or "2" seconds as milliseconds.
bool to_ms(const std::string& s, long& out) {
  std::size_t dot = s.find('.');
  std::string whole = s.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (frac.size() > 3) return false;
  while (frac.size() < 3) frac += '0';
  long w = 0, f = 0;
  auto [p1, e1] = std::from_chars(whole.data(), whole.data() + whole.size(), w);
  auto [p2, e2] = std::from_chars(frac.data(), frac.data() + frac.size(), f);
  if (whole.empty() || e1 != std::errc() || p1 != whole.data() + whole.size() ||
      e2 != std::errc() || p2 != frac.data() + frac.size())
    return false;
  out = w * 1000 + f;
  return true;
}

// Reads the numbered fields of one line, remembering the first that is not a number.
class Fields {
 public:
  Fields(const std::string& key, const std::vector<std::string>& w, std::string& error)
      : key_(key), w_(w), error_(error) {}
  std::size_t size() const { return w_.size(); }
  const std::string& text(std::size_t i) {
    static const std::string none;
    if (i < w_.size()) return w_[i];
    fail(i);
    return none;
  }
  int number(std::size_t i) {
    int v = 0;
    if (i >= w_.size() || !to_int(w_[i], v)) fail(i);
    return v;
  }
  long ms(std::size_t i) {
    long v = 0;
    if (i >= w_.size() || !to_ms(w_[i], v)) fail(i);
    return v;
  }
  std::uint64_t bytes(std::size_t i) {
    std::uint64_t v = 0;
    const std::string& t = text(i);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) fail(i);
    return v;
  }
  // "2ch" as 2.
  int channels(std::size_t i) {
    std::string t = text(i);
    if (t.size() > 2 && t.substr(t.size() - 2) == "ch") t.resize(t.size() - 2);
    int v = 0;
    if (!to_int(t, v)) fail(i);
    return v;
  }

 private:
  void fail(std::size_t i) {
    if (error_.empty())
      error_ = "disc-facts.txt: bad field " + std::to_string(i + 1) + " of " + key_;
  }
  const std::string& key_;
  const std::vector<std::string>& w_;
  std::string& error_;
};

DiscFacts::Audio audio_of(Fields& f, std::size_t at) {
  return {f.number(at),     f.text(at + 1),     f.number(at + 2),
          f.number(at + 3), f.channels(at + 4), f.text(at + 5)};
}

}  // namespace

std::string canonical_options(const std::string& options) {
  std::vector<std::string> w = words(options);
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "--zero-record" && i + 1 < w.size()) {
      groups.push_back(w[i] + " " + w[i + 1]);
      ++i;
    } else {
      groups.push_back(w[i]);
    }
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return joined(groups, 0);
}

BuiltDisc built_disc(const std::string& options) {
  std::string option = canonical_options(options);
  if (option.empty()) return {std::string(QUILLON_TEST_DATA) + "/sample", ""};
  std::string script = std::string(QUILLON_SOURCE_DIR) + "/tools/make-sample-disc";
  std::string root = std::string(QUILLON_BUILD_DIR) + "/test-discs";
  std::filesystem::create_directories(root);
  std::string dir = root + "/" + folder_name(option);
  // The stamp names the generator's contents, so a changed generator builds anew.
  std::string stamp = std::to_string(std::hash<std::string>{}(read_text(script) + option));
  FileLock lock(dir + ".lock");
  if (read_text(dir + "/.stamp") == stamp) return {dir, ""};
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  auto r = run_command("'" + script + "' " + option + " '" + dir + "'");
  if (r.status != 0) return {dir, "make-sample-disc " + option + " failed: " + r.err};
  write_text(dir + "/.stamp", stamp);
  return {dir, ""};
}

BuiltImage built_image(const std::string& options) {
  BuiltDisc disc = built_disc(options);
  if (!disc.error.empty()) return {"", disc.error};
  if (run_command("command -v genisoimage").status != 0)
    return {"", "genisoimage is not installed (tools/bootstrap installs it)"};
  std::string option = canonical_options(options);
  std::string root = std::string(QUILLON_BUILD_DIR) + "/test-discs";
  std::filesystem::create_directories(root);
  std::string path = root + "/" + (option.empty() ? "sample" : folder_name(option)) + ".iso";
  // The stamp names what went into the image: the disc's files and their sizes.
  std::string inputs = read_text(disc.dir + "/disc-facts.txt");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(disc.video_ts(), ec))
    inputs += e.path().filename().string() + " " + std::to_string(e.file_size(ec)) + "\n";
  std::string stamp = std::to_string(std::hash<std::string>{}(inputs));
  FileLock lock(path + ".lock");
  if (read_text(path + ".stamp") == stamp && std::filesystem::exists(path)) return {path, ""};
  auto r = run_command("genisoimage -quiet -dvd-video -V QUILLON -o '" + path + ".new' '" +
                       disc.dir + "' && mv '" + path + ".new' '" + path + "'");
  if (r.status != 0) return {"", "genisoimage -dvd-video failed: " + r.err};
  write_text(path + ".stamp", stamp);
  return {path, ""};
}

DiscFacts DiscFacts::read(const std::string& dir) {
  DiscFacts facts;
  std::string path = dir + "/disc-facts.txt";
  if (!std::filesystem::is_regular_file(path)) {
    facts.error_ = "no " + path;
    return facts;
  }
  std::istringstream in(read_text(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    std::string key = w[0];
    w.erase(w.begin());
    facts.lines_.emplace_back(key, w);
  }
  std::string& error = facts.error_;
  for (const auto& [key, w] : facts.lines_) {
    Fields f(key, w, error);
    if (key == "titleset") {
      TitleSet s{f.number(0), f.number(1), f.number(2), f.number(3), f.text(4), {}, {}, {}};
      std::string units = f.text(5);
      if (units != "-") {
        std::istringstream list(units);
        std::string lang;
        while (std::getline(list, lang, ',')) s.menu_units.push_back(lang);
      }
      facts.title_sets.push_back(s);
    } else if (key == "set_audio" || key == "set_subpicture") {
      TitleSet* s = nullptr;
      for (TitleSet& t : facts.title_sets)
        if (t.number == f.number(0)) s = &t;
      if (!s) {
        if (error.empty()) error = "disc-facts.txt: " + key + " before its titleset line";
        continue;
      }
      if (key == "set_audio")
        s->audio.push_back(audio_of(f, 1));
      else
        s->subpictures.push_back({f.number(1), f.number(2), f.text(3)});
    } else if (key == "title") {
      facts.titles.push_back({f.number(0), f.number(1), f.number(2), f.number(3), f.ms(4), {}});
    } else if (key == "chapter") {
      for (Title& t : facts.titles)
        if (t.number == f.number(0)) t.chapters.push_back({f.number(1), f.number(3), f.ms(4)});
    } else if (key == "pgc") {
      facts.pgcs.push_back({f.number(0), f.number(1), f.number(2), f.ms(4), {}, ""});
    } else if (key == "cell" || key == "pgc_post") {
      Pgc* p = nullptr;
      for (Pgc& q : facts.pgcs)
        if (q.title_set == f.number(0) && q.number == f.number(1)) p = &q;
      if (!p) {
        if (error.empty()) error = "disc-facts.txt: " + key + " before its pgc line";
        continue;
      }
      if (key == "cell")
        p->cells.push_back({f.number(2), f.number(3), f.ms(4), f.ms(5)});
      else
        p->post = joined(w, 2);
    } else if (key == "menu") {
      facts.menus.push_back(
          {f.text(0), f.text(1), f.number(2), f.text(3), f.number(5), {}, "", ""});
    } else if (key == "menu_button" || key == "menu_pre" || key == "menu_post") {
      Menu* m = nullptr;
      for (Menu& n : facts.menus)
        if (n.domain == f.text(0) && n.lang == f.text(1) && n.pgc == f.number(2)) m = &n;
      if (!m) {
        if (error.empty()) error = "disc-facts.txt: " + key + " before its menu line";
        continue;
      }
      if (key == "menu_button")
        m->buttons.push_back({f.number(4), f.number(5), f.number(6), f.number(7), joined(w, 8)});
      else
        (key == "menu_pre" ? m->pre : m->post) = joined(w, 3);
    } else if (key == "vob_file") {
      facts.vob_files.push_back({f.text(0), f.bytes(1)});
    }
  }
  return facts;
}

std::vector<std::vector<std::string>> DiscFacts::lines(const std::string& key) const {
  std::vector<std::vector<std::string>> out;
  for (const auto& [k, w] : lines_)
    if (k == key) out.push_back(w);
  return out;
}

std::string DiscFacts::value(const std::string& key) const {
  for (const auto& [k, w] : lines_)
    if (k == key) return joined(w, 0);
  return "";
}

const DiscFacts::TitleSet* DiscFacts::title_set(int number) const {
  for (const TitleSet& s : title_sets)
    if (s.number == number) return &s;
  return nullptr;
}

const DiscFacts::Pgc* DiscFacts::pgc(int set, int number) const {
  for (const Pgc& p : pgcs)
    if (p.title_set == set && p.number == number) return &p;
  return nullptr;
}

const DiscFacts::Menu* DiscFacts::menu(const std::string& domain, const std::string& lang,
                                       int number) const {
  for (const Menu& m : menus)
    if (m.domain == domain && m.lang == lang && m.pgc == number) return &m;
  return nullptr;
}

}  // namespace quillon::test
