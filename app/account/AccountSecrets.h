// The store's secrets in the secret store (the sign-in token "Token" and
// the authorisation codes), with a value an older version left in the plain
// settings moved there on first read. Values are never logged.
#pragma once

#include <string>

namespace account::secrets {

// The saved password's entry (an older version kept it, encrypted, under
// the same name in the plain settings; AccountData moves it).
constexpr const char* kPassword = "Password";

// "" when nothing is stored.
std::string read(const std::string& key);
// An empty value removes the entry. A plain settings value under the key
// is deleted either way.
void write(const std::string& key, const std::string& value);

} // namespace account::secrets
