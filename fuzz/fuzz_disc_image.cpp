// Damaged disc images: a small UDF image made by genisoimage -udf (once per run;
// -dvd-video would want real IFO files),
// cut short and patched as the input says, read through the image reader:
// every folder listed, every file found without regard to case and read whole.
// No read may leave the image or return more than was asked.
//
// The input: a first byte whose high bit cuts the image (to the low bits'
// 128ths of it), then patches of sector (2 bytes), offset (2), length (1) and
// that many bytes. With no genisoimage the input is the image itself.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/disc_image.h"
#include "support/temp_dir.h"

namespace {

using namespace quillon;

const std::vector<std::uint8_t>& base_image() {
  static const std::vector<std::uint8_t> image = [] {
    std::string dir = fuzz::scratch_dir() + "/disc";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/VIDEO_TS").c_str(), 0755);
    const std::pair<const char*, std::size_t> files[] = {
        {"VIDEO_TS.IFO", 6}, {"VIDEO_TS.BUP", 6}, {"VTS_01_0.IFO", 9}, {"VTS_01_1.VOB", 12}};
    for (const auto& [name, sectors] : files) {
      std::vector<std::uint8_t> bytes(sectors * 2048);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 2048);
      test::write_bytes(dir + "/VIDEO_TS/" + name, bytes);
    }
    std::string iso = dir + ".iso";
    std::string command = "genisoimage -quiet -udf -o '" + iso + "' '" + dir + "' 2>/dev/null";
    const bool made = std::system(command.c_str()) == 0;
    std::string text = made ? test::read_text(iso) : std::string();
    std::filesystem::remove_all(fuzz::scratch_dir());  // no run leaves files behind
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }();
  return image;
}

void read_whole(const ImageFile& f) {
  std::vector<std::uint8_t> buf(65536 + 7);
  std::uint64_t at = 0;
  for (;;) {
    long long got = f.read_at(at, buf);
    if (got < 0) return;
    if (static_cast<std::uint64_t>(got) > buf.size()) __builtin_trap();
    if (got == 0) break;
    at += static_cast<std::uint64_t>(got);
    if (at > f.length()) __builtin_trap();
  }
  if (at != f.length()) __builtin_trap();
}

void read_folder(const DiscImage& image, const std::string& folder, int depth) {
  for (const ImageEntry& e : image.list(folder)) {
    std::string path = folder.empty() ? e.name : folder + "/" + e.name;
    if (e.folder) {
      if (depth < 3) read_folder(image, path, depth + 1);
      continue;
    }
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    bool is_folder = false;
    auto found = image.find(lower, is_folder);
    std::string error;
    if (auto f = image.open_file(found ? *found : path, error)) read_whole(*f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t>& base = base_image();
  // The image is patched in one buffer kept from run to run, and each run first puts
  // back what the run before changed: a copy of the whole image (900 KB) each run
  // took most of the time.
  static std::vector<std::uint8_t> work = base;
  static std::vector<std::pair<std::size_t, std::size_t>> patched;  // offset, bytes
  for (const auto& [at, n] : patched)
    std::copy_n(base.begin() + static_cast<std::ptrdiff_t>(at), n,
                work.begin() + static_cast<std::ptrdiff_t>(at));
  patched.clear();
  std::span<const std::uint8_t> bytes(data, size);
  if (!base.empty()) {
    std::size_t length = work.size();
    if (size > 0 && (data[0] & 0x80)) length = work.size() / 128 * (data[0] & 0x7F);
    const std::size_t sectors = length / 2048;
    std::size_t p = 1;
    while (size > 0 && sectors > 0 && p + 5 <= size) {
      std::size_t sector = (std::size_t{data[p]} << 8 | data[p + 1]) % sectors;
      std::size_t offset = (std::size_t{data[p + 2]} << 8 | data[p + 3]) % 2048;
      std::size_t n = data[p + 4];
      p += 5;
      const std::size_t at = sector * 2048 + offset;
      std::size_t i = 0;
      for (; i < n && p < size && offset + i < 2048; ++i, ++p) work[at + i] = data[p];
      patched.emplace_back(at, i);
    }
    bytes = std::span<const std::uint8_t>(work.data(), length);
  }
  std::string error;
  auto image = DiscImage::open_memory(bytes, "fuzz.iso", error);
  if (!image) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  read_folder(*image, "", 0);
  return 0;
}
