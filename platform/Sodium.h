#pragma once
// libsodium, started once for the whole run before its first use.
namespace kestrine {

// Whether libsodium could start; false leaves its random numbers and hashes unusable.
bool sodiumReady();

}  // namespace kestrine
