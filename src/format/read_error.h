#pragma once
// ReadError: why an input text could not be read as a record.

#include <cstdint>
#include <string>

namespace vornik {

// Why a text could not be read, and where reading stopped.
//
// The position is that of the byte at which the error was found: the first
// byte of the offending token or character (a value of the wrong type: its
// first byte; a repeated field: the quote opening its key; a missing
// "mappings": the closing `}`; too few elements: the closing `]`; a bad
// escape: its backslash), or, when the input ended too early, the position
// just past its last byte. Lines are counted by line feeds.
struct ReadError {
  std::string message;
  std::uint32_t line = 1;    // 1-based
  std::uint32_t column = 1;  // 1-based, in bytes from the start of the line
  // For a text that is no map at all: what it most likely is, and what to
  // pass instead (notAMapHint); not part of the message.
  std::string hint = {};

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

}  // namespace vornik
