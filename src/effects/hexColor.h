#pragma once
// Colours written as hexadecimal text in the configuration: "#RRGGBB", "#RRGGBBAA", or the
// same without the number sign, digits in either case.

#include <string_view>

// Channels in 0..1; alpha is 1 without the last pair. False (outputs untouched) for any other
// length or a non-hexadecimal character.
bool parseHexColor(std::string_view text, float& r, float& g, float& b, float& a);
