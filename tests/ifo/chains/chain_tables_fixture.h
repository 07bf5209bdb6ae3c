#pragma once
// Menu unit tables, title chain tables and whole IFO files holding them, in a
// few lines: say which chains a table holds, get the bytes as an authoring
// tool lays them out (search pointers first, the records back to back).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"

namespace quillon::test {

struct ChainSpec {
  std::uint32_t category = 0;
  std::vector<std::uint8_t> record;  // a program chain record (make_pgc)
};

struct LanguageUnitSpec {
  char code[2] = {'e', 'n'};
  std::uint8_t existence = 0x80;
  std::vector<ChainSpec> chains;
  bool defined = true;  // false: its search pointer's start is 0 and the unit is not written
};

inline std::vector<std::uint8_t> make_language_unit(const LanguageUnitSpec& lu) {
  ByteWriter w;
  std::size_t size = 8 + 8 * lu.chains.size();
  for (const ChainSpec& c : lu.chains) size += c.record.size();
  w.u16(static_cast<std::uint16_t>(lu.chains.size()));
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(size - 1));
  std::uint32_t at = static_cast<std::uint32_t>(8 + 8 * lu.chains.size());
  for (const ChainSpec& c : lu.chains) {
    w.u32(c.category);
    w.u32(at);
    at += static_cast<std::uint32_t>(c.record.size());
  }
  for (const ChainSpec& c : lu.chains) w.bytes(c.record);
  return w.data();
}

// A menu PGCI unit table: header, language unit search pointers, then the units.
inline std::vector<std::uint8_t> make_pgci_ut(const std::vector<LanguageUnitSpec>& units) {
  std::vector<std::vector<std::uint8_t>> bodies;
  std::size_t size = 8 + 8 * units.size();
  for (const LanguageUnitSpec& lu : units) {
    bodies.push_back(lu.defined ? make_language_unit(lu) : std::vector<std::uint8_t>{});
    size += bodies.back().size();
  }
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(units.size()));
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(size - 1));
  std::uint32_t at = static_cast<std::uint32_t>(8 + 8 * units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    w.u8(static_cast<std::uint8_t>(units[i].code[0]));
    w.u8(static_cast<std::uint8_t>(units[i].code[1]));
    w.u8(0);
    w.u8(units[i].existence);
    w.u32(units[i].defined ? at : 0);
    at += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& b : bodies) w.bytes(b);
  return w.data();
}

// A title set's PGCI table: header, search pointers, the records.
inline std::vector<std::uint8_t> make_pgcit(const std::vector<ChainSpec>& chains) {
  ByteWriter w;
  std::size_t size = 8 + 8 * chains.size();
  for (const ChainSpec& c : chains) size += c.record.size();
  w.u16(static_cast<std::uint16_t>(chains.size()));
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(size - 1));
  std::uint32_t at = static_cast<std::uint32_t>(8 + 8 * chains.size());
  for (const ChainSpec& c : chains) {
    w.u32(c.category);
    w.u32(at);
    at += static_cast<std::uint32_t>(c.record.size());
  }
  for (const ChainSpec& c : chains) w.bytes(c.record);
  return w.data();
}

// An IFO file of the given kind ("DVDVIDEO-VMG" or "DVDVIDEO-VTS"): the
// management table in sector 0 naming each table's start sector at its field
// offset, each table on sectors of its own after it, in the order given.
inline std::vector<std::uint8_t> make_ifo(
    const char* id,
    const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>& tables) {
  ByteWriter w;
  w.bytes(Bytes(reinterpret_cast<const std::uint8_t*>(id), 12));
  w.pad_to(2048);
  for (const auto& [sa_offset, bytes] : tables) {
    w.put_u32(sa_offset, static_cast<std::uint32_t>(w.size() / 2048));
    w.bytes(bytes);
    w.pad_to(2048);
  }
  return w.data();
}

}  // namespace quillon::test
