// Masks secrets in payload text before it goes into a log line: the value of
// every JSON member whose name holds password, pin, key, token, secret or
// auth (any case), also inside JSON carried as escaped text, and the
// user:password part of URLs. The payload itself is never changed.
#pragma once

#include <string>

std::string maskSecretsForLog(const std::string& text);
