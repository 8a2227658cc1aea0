// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "="
// padding, no line breaks. Both functions allocate their result with malloc
// and hand it back through `out`; the caller frees it. Any thread.
#pragma once

// Decodes the text into a new buffer of inLength * 3 / 4 + 1 bytes and
// returns the number of decoded bytes (empty input: 0 bytes, a buffer all the
// same). Characters outside the alphabet are skipped; decoding stops at the
// first "=". When the text ends inside a group of four (without the padding
// that completes it, or with a single character before the "="), it prints
// "Base64Utils: error decoding" to standard output, frees the buffer, sets
// `out` to null and returns 0.
[[nodiscard]] int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Writes the Base64 text of the bytes, zero-terminated, into a new buffer and
// returns the size it reserved for the text: inLength * 4 / 3, plus 4 when
// inLength is not a multiple of 3 (the buffer has one byte more for the
// zero). The reserved size can exceed the text, so take the text up to its
// zero. When the buffer cannot be had, `out` is null.
int base64Encode(const unsigned char* in, unsigned int inLength, char** out);
