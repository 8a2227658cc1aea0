// Checks of the texts users type into the sign-up, account and user forms:
// e-mail addresses, passwords and user names, and a few further formats
// (phone numbers, PINs, hexadecimal strings, a public-key block, names).
//
// Each function matches its whole argument, as bytes, against one fixed
// regular expression (compiled on each call; they run once per button
// press): a multi-byte UTF-8 character is several characters and never a
// letter, digit or white space. The functions whose names end in "Error"
// answer true when the text does NOT match; verifyPhone and verifyName
// answer true when it does. They show nothing: the calling screen shows
// its own message.
//
// Patterns use the POSIX extended grammar, where a backslash inside a
// bracket expression is an ordinary character, except the password's,
// which needs the ECMAScript look-aheads and \S. Any thread.
#pragma once

#include <string>

// Runs of ASCII letters, digits, "_", "-", "+" and backslash joined by
// single full stops, "@", a label of letters, digits and "-", further
// labels of letters and digits, and a last label of two or more letters.
bool verifyEmailFormatError(std::string text);
// 7 or more non-white-space characters with an ASCII letter and a digit.
bool verifyPasswordError(std::string text);
// The message that names the part of the password rule a refused password
// breaks: white space in it (text 2350), or else the length, letter and
// digit rule, whose text the screen gives (140 or 581).
int passwordRuleText(const std::string& password, int lengthLetterDigitText);
// 1 to 16 ASCII letters, digits or underscores.
bool verifyUsernameError(std::string text);
// 10 to 12 digits.
bool verifyPhoneError(std::string text);
// Exactly 4 digits.
bool verifyPinError(std::string text);
// 32 to 256 hexadecimal digits, either case.
bool verifyHexStringError(std::string text);
// The PEM public-key block whose body lines hold only backslashes and the
// letter "s" (so every real Base64 key is reported as an error).
bool verifyRsaPublicKeyError(std::string text);
// One or more digits, "+", "(", ")" or backslashes (no hyphen).
bool verifyPhone(std::string text);
// One or more full stops and nothing else.
bool verifyName(std::string text);
