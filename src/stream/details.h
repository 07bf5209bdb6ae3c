#pragma once
// The details view of one record and the header blocks every decoder starts with.
#include <cstddef>

#include "platform/bytes.h"
#include "session/session.h"

namespace quillon {

void show_details(Session& s);
// The lines after the title: the decoder of sector type t over record rec read at address a.
void show_record_details(Session& s, Bytes rec, std::uint64_t address, std::uint32_t t);

void show_pack_header(Listing& out, Bytes record);
void show_system_header(Listing& out, Bytes record);
// The PES header block of the record's first packet; returns the payload offset.
std::size_t show_pes_header(Listing& out, Bytes record);

}  // namespace quillon
