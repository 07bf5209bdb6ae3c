#include "support/lsdvd_reader.h"

#include <charconv>
#include <memory>

#include "support/temp_dir.h"

namespace quillon::test {

namespace {

// One element of lsdvd's output: its text and its child elements. lsdvd writes
// no attributes that matter, so they are passed over.
struct Element {
  std::string name;
  std::string text;
  std::vector<std::unique_ptr<Element>> children;

  const Element* child(const std::string& n) const {
    for (const auto& c : children)
      if (c->name == n) return c.get();
    return nullptr;
  }
  std::vector<const Element*> all(const std::string& n) const {
    std::vector<const Element*> out;
    for (const auto& c : children)
      if (c->name == n) out.push_back(c.get());
    return out;
  }
};

std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string decoded(const std::string& s) {
  static const std::pair<const char*, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool done = false;
    if (s[i] == '&') {
      for (const auto& [name, c] : entities) {
        std::string n = name;
        if (s.compare(i, n.size(), n) == 0) {
          out += c;
          i += n.size();
          done = true;
          break;
        }
      }
    }
    if (!done) out += s[i++];
  }
  return out;
}

// Builds the element tree of the text from its XML declaration on; error says where it broke.
std::unique_ptr<Element> parse(const std::string& text, std::string& error) {
  std::size_t at = text.find("<?xml");
  if (at == std::string::npos) {
    error = "no XML declaration in lsdvd's output";
    return nullptr;
  }
  auto root = std::make_unique<Element>();
  std::vector<Element*> open{root.get()};
  while (at < text.size()) {
    std::size_t lt = text.find('<', at);
    std::string chunk = text.substr(at, lt == std::string::npos ? std::string::npos : lt - at);
    open.back()->text += chunk;
    if (lt == std::string::npos) break;
    std::size_t gt = text.find('>', lt);
    if (gt == std::string::npos) {
      error = "a tag is cut off at byte " + std::to_string(lt);
      return nullptr;
    }
    std::string tag = text.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (tag.empty()) {
      error = "an empty tag at byte " + std::to_string(lt);
      return nullptr;
    }
    if (tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      std::string name = trimmed(tag.substr(1));
      if (open.size() < 2 || open.back()->name != name) {
        error = "</" + name + "> closes " +
                (open.size() < 2 ? std::string("nothing") : "<" + open.back()->name + ">");
        return nullptr;
      }
      open.pop_back();
      continue;
    }
    bool closed = tag.back() == '/';
    if (closed) tag.pop_back();
    std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    auto element = std::make_unique<Element>();
    element->name = name;
    Element* raw = element.get();
    open.back()->children.push_back(std::move(element));
    if (!closed) open.push_back(raw);
  }
  if (open.size() > 1) {
    error = "<" + open.back()->name + "> is not closed";
    return nullptr;
  }
  return root;
}

// Reads fields of one element, keeping the first problem.
class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  std::string text(const Element& e, const std::string& name) {
    const Element* c = e.child(name);
    return c ? trimmed(decoded(c->text)) : "";
  }
  // A missing element reads as 0; one that is there must hold a number.
  int number(const Element& e, const std::string& name) {
    if (!e.child(name)) return 0;
    std::string t = text(e, name);
    int v = 0;
    int base = 10;
    const char* b = t.data();
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
      base = 16;
      b += 2;
    }
    auto [ptr, ec] = std::from_chars(b, t.data() + t.size(), v, base);
    if (b == t.data() + t.size() || ec != std::errc() || ptr != t.data() + t.size())
      fail(e, name, t);
    return v;
  }
  // "6.000" seconds as 6000.
  long ms(const Element& e, const std::string& name) {
    if (!e.child(name)) return 0;
    std::string t = text(e, name);
    std::size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
    while (frac.size() < 3) frac += '0';
    long w = 0, f = 0;
    auto [p1, e1] = std::from_chars(whole.data(), whole.data() + whole.size(), w);
    auto [p2, e2] = std::from_chars(frac.data(), frac.data() + 3, f);
    bool ok = !whole.empty() && e1 == std::errc() && p1 == whole.data() + whole.size() &&
              e2 == std::errc() && p2 == frac.data() + 3 &&
              frac.find_first_not_of("0123456789") == std::string::npos;
    if (!ok) fail(e, name, t);
    return w * 1000 + f;
  }

 private:
  void fail(const Element& e, const std::string& name, const std::string& value) {
    if (error_.empty())
      error_ = "<" + e.name + "><" + name + "> is not a number: \"" + value + "\"";
  }
  std::string& error_;
};

LsdvdTitle title_of(const Element& t, Reader& r) {
  LsdvdTitle title;
  title.number = r.number(t, "ix");
  title.length_ms = r.ms(t, "length");
  title.vts_id = r.text(t, "vts_id");
  title.title_set = r.number(t, "vts");
  title.title_in_set = r.number(t, "ttn");
  title.fps = r.text(t, "fps");
  title.format = r.text(t, "format");
  title.aspect = r.text(t, "aspect");
  title.width = r.number(t, "width");
  title.height = r.number(t, "height");
  title.df = r.text(t, "df");
  if (const Element* p = t.child("palette"))
    for (const Element* c : p->all("color")) title.palette.push_back(trimmed(c->text));
  title.angles = r.number(t, "angles");
  for (const Element* a : t.all("audio")) {
    title.audio.push_back(
        {r.number(*a, "ix"), r.text(*a, "langcode"), r.text(*a, "language"), r.text(*a, "format"),
         r.number(*a, "frequency"), r.text(*a, "quantization"), r.number(*a, "channels"),
         r.number(*a, "ap_mode"), r.text(*a, "content"), r.number(*a, "streamid")});
  }
  for (const Element* s : t.all("subp")) {
    title.subpictures.push_back({r.number(*s, "ix"), r.text(*s, "langcode"), r.text(*s, "language"),
                                 r.text(*s, "content"), r.number(*s, "streamid")});
  }
  for (const Element* c : t.all("chapter"))
    title.chapters.push_back({r.number(*c, "ix"), r.ms(*c, "length"), r.number(*c, "startcell")});
  for (const Element* c : t.all("cell"))
    title.cells.push_back({r.number(*c, "ix"), r.ms(*c, "length")});
  return title;
}

}  // namespace

LsdvdResult read_lsdvd_xml(const std::string& text) {
  LsdvdResult result;
  std::unique_ptr<Element> root = parse(text, result.error);
  if (!root) return result;
  const Element* top = root->child("lsdvd");
  if (!top) {
    result.error = "no <lsdvd> element in lsdvd's output";
    return result;
  }
  Reader r(result.error);
  result.disc.device = r.text(*top, "device");
  result.disc.title = r.text(*top, "title");
  result.disc.vmg_id = r.text(*top, "vmg_id");
  result.disc.provider_id = r.text(*top, "provider_id");
  result.disc.longest_track = r.number(*top, "longest_track");
  for (const Element* t : top->all("track")) result.disc.titles.push_back(title_of(*t, r));
  return result;
}

namespace {

// Collects the first difference; later comparisons are no-ops once one is found.
class Differ {
 public:
  template <typename T>
  void field(const std::string& where, const char* name, const T& a, const T& b) {
    if (!first_.empty() || a == b) return;
    first_ = where + (where.empty() || !*name ? "" : " ") + name + ": " + shown(a) + " against " +
             shown(b);
  }
  template <typename T, typename Each>
  void list(const std::string& where, const char* name, const std::vector<T>& a,
            const std::vector<T>& b, Each each) {
    field(where, (std::string(name) + " count").c_str(), a.size(), b.size());
    for (std::size_t i = 0; i < a.size() && i < b.size() && first_.empty(); ++i)
      each((where.empty() ? "" : where + " ") + name + " " + std::to_string(i + 1), a[i], b[i]);
  }
  const std::string& first() const { return first_; }

 private:
  static std::string shown(const std::string& s) { return "\"" + s + "\""; }
  template <typename T>
  static std::string shown(const T& v) {
    return std::to_string(v);
  }
  std::string first_;
};

}  // namespace

std::string lsdvd_difference(const LsdvdDisc& a, const LsdvdDisc& b) {
  Differ d;
  d.field("", "title", a.title, b.title);
  d.field("", "vmg_id", a.vmg_id, b.vmg_id);
  d.field("", "provider_id", a.provider_id, b.provider_id);
  d.field("", "longest_track", a.longest_track, b.longest_track);
  d.list("", "title", a.titles, b.titles, [&](const std::string& w, const auto& x, const auto& y) {
    d.field(w, "number", x.number, y.number);
    d.field(w, "length_ms", x.length_ms, y.length_ms);
    d.field(w, "vts_id", x.vts_id, y.vts_id);
    d.field(w, "title_set", x.title_set, y.title_set);
    d.field(w, "title_in_set", x.title_in_set, y.title_in_set);
    d.field(w, "fps", x.fps, y.fps);
    d.field(w, "format", x.format, y.format);
    d.field(w, "aspect", x.aspect, y.aspect);
    d.field(w, "width", x.width, y.width);
    d.field(w, "height", x.height, y.height);
    d.field(w, "df", x.df, y.df);
    d.field(w, "angles", x.angles, y.angles);
    d.list(w, "palette colour", x.palette, y.palette,
           [&](const std::string& wc, const auto& p, const auto& r) { d.field(wc, "", p, r); });
    d.list(w, "audio", x.audio, y.audio, [&](const std::string& wa, const auto& p, const auto& r) {
      d.field(wa, "number", p.number, r.number);
      d.field(wa, "langcode", p.langcode, r.langcode);
      d.field(wa, "language", p.language, r.language);
      d.field(wa, "format", p.format, r.format);
      d.field(wa, "frequency", p.frequency, r.frequency);
      d.field(wa, "quantization", p.quantization, r.quantization);
      d.field(wa, "channels", p.channels, r.channels);
      d.field(wa, "ap_mode", p.ap_mode, r.ap_mode);
      d.field(wa, "content", p.content, r.content);
      d.field(wa, "stream_id", p.stream_id, r.stream_id);
    });
    d.list(w, "subpicture", x.subpictures, y.subpictures,
           [&](const std::string& ws, const auto& p, const auto& r) {
             d.field(ws, "number", p.number, r.number);
             d.field(ws, "langcode", p.langcode, r.langcode);
             d.field(ws, "language", p.language, r.language);
             d.field(ws, "content", p.content, r.content);
             d.field(ws, "stream_id", p.stream_id, r.stream_id);
           });
    d.list(w, "chapter", x.chapters, y.chapters,
           [&](const std::string& wc, const auto& p, const auto& r) {
             d.field(wc, "number", p.number, r.number);
             d.field(wc, "length_ms", p.length_ms, r.length_ms);
             d.field(wc, "start_cell", p.start_cell, r.start_cell);
           });
    d.list(w, "cell", x.cells, y.cells, [&](const std::string& wc, const auto& p, const auto& r) {
      d.field(wc, "number", p.number, r.number);
      d.field(wc, "length_ms", p.length_ms, r.length_ms);
    });
  });
  return d.first();
}

LsdvdResult run_lsdvd(const std::string& path) {
  CommandResult r = run_command("lsdvd -x -Ox '" + path + "'");
  if (r.status != 0) {
    LsdvdResult failed;
    failed.error = "lsdvd failed (status " + std::to_string(r.status) + "): " + r.err + r.out;
    return failed;
  }
  return read_lsdvd_xml(r.out);
}

}  // namespace quillon::test
