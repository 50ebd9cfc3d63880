#pragma once
// A fingerprint of the game's state: every key and value of the progress store and every live
// object's name path, active flag and transform, written as one canonical text and hashed. Two
// runs with the same seed and frame rate end on the same hash, whatever build made the program;
// `--print-state-hash` prints it when the run ends, and a test keeps a short autoplay run's hash
// as its golden value.
//
// The text has one line per store entry, by key, then one per object, in creation order:
//
//     store <key> int <value>
//     store <key> string <value>
//     object <name path> <1|0> p <x> <y> <z> r <x> <y> <z> <w> s <x> <y> <z>
//
// with fields separated by tabs and keys, values and names escaped as the log escapes them
// (engine::Printable). The name path runs from the root object down ("HUD/Targets"), the flag
// is the object's own (activeSelf) and the transform is the local one. Every number of the
// transform is written in whole thousandths, rounded half away from zero (1.0625 is "1063",
// -0.0001 is "0"), so that the last bits a compiler's choices can move seldom change the text; a
// number that is not finite is written "nan", "inf" or "-inf".
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// FNV-1a, 64 bits: offset basis 0xcbf29ce484222325, prime 0x100000001b3.
std::uint64_t Fnv1a64(std::string_view bytes);

// `value` in thousandths as the state text writes it.
std::string Thousandths(float value);

// The current world's state as canonical text (see above).
std::string StateText();

// Fnv1a64 of StateText().
std::uint64_t StateHash();

// `hash` as 16 lower-case hex digits.
std::string HashHex(std::uint64_t hash);

// The line `--print-state-hash` prints: "state hash: " and the current state's hash in hex.
std::string StateHashLine();

}  // namespace app
