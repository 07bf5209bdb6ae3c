#pragma once
// printf-style line formatting. The format attribute lets -Wformat check every call.
#include <cstdarg>
#include <string>

namespace quillon {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, std::va_list args) __attribute__((format(printf, 1, 0)));
// Appends to an existing line, as the decoders build a line in pieces.
void append_format(std::string& line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quillon
