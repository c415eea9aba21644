#pragma once

#include <cstddef>
#include <cstdint>

// The entry point of every fuzz target. libFuzzer calls it with its inputs;
// the replay program of the other builds calls it with files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
