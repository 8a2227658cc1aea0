// Texts of the social sign-in: the form encoding of the provider page's
// state query and the reading of the hand-back text ("type=...&uuid=...").
// Any thread; no state.
#pragma once

#include <string>

// One hex digit, upper case, of a value 0 to 15 (other values give '?').
unsigned char ToHex(unsigned char value);
// The value of a hex digit; 0 for a character that is not one.
unsigned char FromHex(unsigned char digit);
// Letters, digits and "-_.~" stay, a blank becomes "+", every other byte
// "%XX" in upper-case hex.
std::string UrlEncode(const std::string& text);
// "+" becomes a blank, "%XX" its byte; a '%' without two hex digits after
// it is kept as it stands.
std::string UrlDecode(const std::string& text);

namespace signin {

// The provider type and user id read from a hand-back text: pieces split at
// "&", each at "=" (the value is the text up to a further "="); "type" and "uuid" set their value, a later
// piece overriding an earlier one; other pieces, and pieces without "=",
// are ignored; values are kept as they stand. Fields the text does not name
// keep what they held.
void readOauthInfo(const std::string& text, std::string* type, std::string* uuid);

} // namespace signin
