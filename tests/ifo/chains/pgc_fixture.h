#pragma once
// Program chain records in a few lines: say what the chain holds, get the
// bytes in the layout an authoring tool writes (fixed part, command table,
// program map padded to even, cell playback, cell position).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace quillon::test {

using Command = std::array<std::uint8_t, 8>;

struct CellSpec {
  std::array<std::uint8_t, 4> category{};
  std::array<std::uint8_t, 4> time{};
  std::uint32_t first_vobu = 0, ilvu_end = 0, last_vobu = 0, last_sector = 0;
  std::uint16_t vob_id = 1;
  std::uint8_t cell_id = 1;
};

struct PgcSpec {
  std::array<std::uint8_t, 4> time{};
  std::uint32_t user_ops = 0;
  std::array<std::uint16_t, 8> audio{};
  std::array<std::uint32_t, 32> subpicture{};
  std::uint16_t next = 0, prev = 0, go_up = 0;
  std::uint8_t mode = 0, still = 0;
  std::array<std::uint32_t, 16> palette{};
  std::vector<Command> pre, post, cell_commands;
  // A command table of no commands (its 8-byte header), as some authoring tools write.
  bool empty_command_table = false;
  std::vector<std::uint8_t> entry_cells;  // one per program
  std::vector<CellSpec> cells;
};

inline std::vector<std::uint8_t> make_pgc(const PgcSpec& p) {
  ByteWriter w;
  w.u8(0);
  w.u8(0);
  w.u8(static_cast<std::uint8_t>(p.entry_cells.size()));
  w.u8(static_cast<std::uint8_t>(p.cells.size()));
  w.bytes(p.time);
  w.u32(p.user_ops);
  for (auto a : p.audio) w.u16(a);
  for (auto sp : p.subpicture) w.u32(sp);
  w.u16(p.next);
  w.u16(p.prev);
  w.u16(p.go_up);
  w.u8(p.mode);
  w.u8(p.still);
  for (auto c : p.palette) w.u32(c);
  w.zeros(8);  // the four offsets, filled below
  std::size_t commands = p.pre.size() + p.post.size() + p.cell_commands.size();
  if (commands || p.empty_command_table) {
    w.put_u16(228, static_cast<std::uint16_t>(w.size()));
    w.u16(static_cast<std::uint16_t>(p.pre.size()));
    w.u16(static_cast<std::uint16_t>(p.post.size()));
    w.u16(static_cast<std::uint16_t>(p.cell_commands.size()));
    w.u16(static_cast<std::uint16_t>(8 * commands + 7));
    for (const auto* group : {&p.pre, &p.post, &p.cell_commands})
      for (const Command& c : *group) w.bytes(c);
  }
  if (!p.entry_cells.empty()) {
    w.put_u16(230, static_cast<std::uint16_t>(w.size()));
    w.bytes(p.entry_cells);
    if (p.entry_cells.size() % 2) w.u8(0);
  }
  if (!p.cells.empty()) {
    w.put_u16(232, static_cast<std::uint16_t>(w.size()));
    for (const CellSpec& c : p.cells) {
      w.bytes(c.category);
      w.bytes(c.time);
      w.u32(c.first_vobu);
      w.u32(c.ilvu_end);
      w.u32(c.last_vobu);
      w.u32(c.last_sector);
    }
    w.put_u16(234, static_cast<std::uint16_t>(w.size()));
    for (const CellSpec& c : p.cells) {
      w.u16(c.vob_id);
      w.u8(0);
      w.u8(c.cell_id);
    }
  }
  return w.data();
}

// A chain with something in every field: 3 programs, 3 cells, 1 pre, 1 post and 2 cell commands.
inline PgcSpec busy_pgc() {
  PgcSpec p;
  p.time = {0x01, 0x23, 0x45, 0xe7};
  p.user_ops = 0x80000001;
  for (std::size_t i = 0; i < 8; ++i) p.audio[i] = static_cast<std::uint16_t>(0x8000 | (i << 8));
  for (std::size_t i = 0; i < 32; ++i)
    p.subpicture[i] = 0x80000000u | static_cast<std::uint32_t>(i);
  p.next = 2;
  p.prev = 65535;
  p.go_up = 1;
  p.mode = 0x81;
  p.still = 255;
  for (std::size_t i = 0; i < 16; ++i)
    p.palette[i] = static_cast<std::uint32_t>(0x00108080 + (i << 16));
  p.pre = {{0x30, 0x06, 0x00, 0x01, 0x00, 0xc0, 0x00, 0x00}};
  p.post = {{0x30, 0x08, 0x00, 0x01, 0x01, 0xc0, 0x00, 0x00}};
  p.cell_commands = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                     {0x71, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}};
  p.entry_cells = {1, 2, 3};
  for (std::uint8_t n = 1; n <= 3; ++n) {
    CellSpec c;
    c.category = {static_cast<std::uint8_t>(n == 3 ? 0x08 : 0x00), 0x00, 0x00, n};
    c.time = {0x00, 0x00, 0x02, 0x40};
    c.first_vobu = 100u * n;
    c.ilvu_end = 0;
    c.last_vobu = 100u * n + 50;
    c.last_sector = n == 3 ? 0xfffffffeu : 100u * n + 99;
    c.vob_id = 1;
    c.cell_id = n;
    p.cells.push_back(c);
  }
  return p;
}

}  // namespace quillon::test
