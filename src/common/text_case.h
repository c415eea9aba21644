#pragma once

#include <string>
#include <string_view>

namespace qzgfx {

// Letter case as the PC's DOS saw it: only A to Z and a to z have a case, so
// names mean the same whatever locale the program runs in.
constexpr char asciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

std::string asciiLowerCased(std::string_view text);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qzgfx
