#pragma once
// The stream attributes of one domain (menus or titles) as the management
// tables and the title set attribute table keep them: the video attributes,
// an audio stream count and its 8-byte entries, a sub-picture stream count
// and its 6-byte entries, laid out from one start as in bytes 256-1023 of a
// VTSI_MAT. The menus have room for one stream of each kind, the titles for 8
// audio and 32 sub-picture streams.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ifo/field_rows.h"
#include "platform/bytes.h"

namespace quillon {

namespace domain_attr {
// Offsets from the domain's start.
inline constexpr std::size_t kVideo = 0;
inline constexpr std::size_t kAudioCount = 3;
inline constexpr std::size_t kAudio = 4;
inline constexpr std::size_t kAudioEntry = 8;
inline constexpr std::size_t kSubpCount = 85;
inline constexpr std::size_t kSubp = 86;
inline constexpr std::size_t kSubpEntry = 6;
// Room for the streams of a menu domain and of a title domain.
inline constexpr std::size_t kMenuStreams = 1;
inline constexpr std::size_t kTitleAudio = 8;
inline constexpr std::size_t kTitleSubp = 32;
}  // namespace domain_attr

struct DomainAttributes {
  std::uint16_t video = 0;
  std::uint8_t audio_count = 0;       // as the table says; may exceed its room
  std::uint8_t subpicture_count = 0;  // the same
  // The entries the bytes hold, up to the count and the room: a cut table holds fewer.
  std::vector<std::array<std::uint8_t, domain_attr::kAudioEntry>> audio;
  std::vector<std::array<std::uint8_t, domain_attr::kSubpEntry>> subpictures;

  bool operator==(const DomainAttributes&) const = default;
};

// The one entry of each kind a menu domain has room for, whatever its count
// says: the management tables' sections of the list file carry them whole.
struct MenuEntries {
  std::array<std::uint8_t, domain_attr::kAudioEntry> audio{};
  std::array<std::uint8_t, domain_attr::kSubpEntry> subpicture{};

  bool operator==(const MenuEntries&) const = default;
};

// The attributes laid out from start in the bytes; what lies beyond them reads
// as 0 and holds no entry.
DomainAttributes read_domain_attributes(ByteReader bytes, std::size_t start, std::size_t audio_room,
                                        std::size_t subpicture_room);

// A menu domain's entries laid out from start; an entry the bytes cut stays 0.
MenuEntries read_menu_entries(ByteReader bytes, std::size_t start);
// The value of a domain's field at off from its start, for field rows whose
// lists of entries follow their counts (entry from 1); nullopt at any other offset.
std::optional<FieldValue> domain_field_value(std::size_t off, const DomainAttributes& a,
                                             std::size_t entry);
// The value of a menu domain's field at off from its start (its video
// attributes, a count or an entry), for the field rows; nullopt at any other offset.
std::optional<FieldValue> menu_field_value(std::size_t off, const DomainAttributes& a,
                                           const MenuEntries& e);

}  // namespace quillon
