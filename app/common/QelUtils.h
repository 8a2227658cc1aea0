// QelUtils: the application's all-static helpers for JSON text, numbers,
// text, hex and byte-order texts, random codes and keys, dates, files,
// network addresses, video bit-rate tiers and the account key pair's
// settings.
//
// A "byte text" is a std::string used as a byte buffer: any byte, zero
// included, may stand in it and its length is its size.
//
// Threads: every helper may be called from any thread unless its comment
// says otherwise; none keeps state. Random codes and keys come from
// OpenSSL's generator. Times are read from tess::Clock and broken down in
// the process's local time zone with thread-safe conversions.
//
// Failures show as results (false, 0, -1, null or an empty text) and, where
// a comment says so, as a log line; nothing throws.
#pragma once

#include "app/common/MYJson.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QelUtils {
public:
    QelUtils() = delete;

    // ----- JSON text -------------------------------------------------------

    // The text parsed as JSON (comments allowed, any value at the top). Text
    // that does not parse gives a null value, or an emptied array or object
    // when the text began as one; nothing is reported.
    static MYJson::Value getJsonFromString(const std::string& text);
    // The same for bytes from outside, which never carry comments: every
    // server payload, the video connection's, peers' and LAN devices'
    // replies, web replies, and the texts the records keep from them. A
    // '/' outside a string ends the text there (MYJson::Features).
    static MYJson::Value getJsonFromWire(std::string_view text);
    // The value as compact one-line JSON text ending in one line feed.
    static std::string getFastString(const MYJson::Value& value);
    // Whether two values say the same: numbers alike whatever their JSON
    // kind (integers exactly, a count read back signed or unsigned), objects
    // and arrays member by member, anything else as it is.
    static bool sameJsonValue(const MYJson::Value& a, const MYJson::Value& b);

    // ----- Byte order (big-endian) -----------------------------------------

    // 4 (2) bytes, most significant first.
    static std::string uint32ToNetworkString(unsigned int value);
    static std::string uint16ToNetworkString(unsigned short value);
    // The big-endian number at the offset; 0 when the bytes do not hold the
    // whole number there.
    static unsigned int networkStringPointToUint32(const std::string& bytes, unsigned long offset);
    static unsigned short networkStringPointToUint16(const std::string& bytes, size_t offset);
    // The bytes as dotted decimal ("%d." each, the last point dropped); ""
    // when that is "0.0.0.0" or shorter than 7 characters.
    static std::string byteArrayToIp(const std::string& bytes);

    // Wall-clock milliseconds since the Unix epoch.
    static long long getMillTimestmap();

    // ----- Random codes and keys (OpenSSL's generator) ---------------------

    // 12 characters from the digits and both Latin cases without 0, 1, I, O,
    // l and o (56 characters, each equally likely).
    static std::string generateAuthCode();
    // min(n, 19) random bytes; "" for n <= 0 or when the generator fails.
    static std::string getRandKey(int n);
    // A new random version-4 UUID in the 8-4-4-4-12 form, lower-case hex.
    static std::string getUUID();

    // ----- Text and numbers ------------------------------------------------

    // The pieces between occurrences of the separator, empty pieces kept;
    // the separator is appended to the text first, so the text after the
    // last separator is the last piece. An empty separator gives the text.
    static std::vector<std::string> split(std::string text, std::string separator);
    // "%02d" / "%02u" / "%.2f" when the selector is 2, else "%d" / "%u" / "%f".
    static std::string itoa(int value, int width);
    static std::string uitoa(unsigned int value, int width);
    static std::string ftoa(float value, int precision);
    // A sum with two decimals after its currency: "$4.99", and a space
    // after a currency written in letters ("USD 4.99").
    static std::string moneyText(const std::string& currency, float value);
    // Without leading and trailing space characters (0x20 only).
    static std::string trim(std::string text);
    // ASCII letters upper- or lower-cased; other bytes unchanged.
    static std::string stringtocapital(std::string text);
    static std::string stringtolower(std::string text);
    // Bit n-1 of the mask (bits numbered from 1); n 0, or beyond the mask's
    // width, changes nothing and tests false.
    static void bitArithmeticOn(unsigned short& mask, unsigned short n);
    static void bitArithmeticOff(unsigned short& mask, unsigned short n);
    static bool bitCheck(unsigned short& mask, unsigned short n);
    static void bit8ArithmeticOn(unsigned char& mask, unsigned char n);
    static void bit8ArithmeticOff(unsigned char& mask, unsigned char n);
    static bool bit8Check(unsigned char& mask, unsigned char n);
    // Debug dumps to the log.
    static void show_vector_string(std::vector<std::string> items, std::string title);
    static void show_map(std::map<std::string, std::string> items, std::string title);
    static void show_vector_map(std::vector<std::map<std::string, std::string>> items,
                                std::string title);
    // Each byte as two lower-case hex digits.
    static std::string aToHexString(const std::string& bytes);
    // Two hex digits (either case) per byte, a last single digit as one byte;
    // "" when any character is not a hex digit.
    static std::string HexStringtoString(const std::string& hex);
    // Replaces the first "{name}" in the URL in place; logs
    // "replaceUrlParameter error" when there is none. A copy of the URL.
    static std::string replaceUrlParameter(std::string& url, const std::string& name,
                                           const std::string& value);
    // The one-name form for every entry, in key order.
    static std::string replaceUrlParameter(std::string url,
                                           std::map<std::string, std::string>& parameters);
    // Replaces every occurrence in place, scanning on after each inserted
    // replacement, then logs "replaceUrlParameter error" once; a copy of the
    // result. An empty searched text changes nothing.
    static std::string replaceParameter(std::string& text, const std::string& from,
                                        const std::string& to);
    // Case-insensitive (ASCII) tests of the filter list: the filter occurs
    // in the item / the item begins with it; an empty filter matches.
    static bool matchingParameter(std::string item, std::string filter);
    static bool matchingParameter2(std::string item, std::string filter);

    // ----- Video -----------------------------------------------------------

    // The seven bit-rate texts ("64k"...) or numbers in kbit/s offered for a
    // "W:H" size, by the smaller side; empty when the text has no ":".
    static std::vector<std::string> getBitRateByResolution(std::string resolution);
    static std::vector<int> getBitRateInt(std::string resolution);
    // The first three-byte H.264 start code that is neither at the start nor
    // the tail of a four-byte one, lengthened to four bytes.
    static std::string replaceH264StartCode(std::string data);
    // Opens the stream address with FFmpeg (probe size 38000 bytes, socket
    // time-out 2 s) and closes it at once: true when it opened. Blocks, so
    // callers use a worker thread. Logs the probe and its outcome with the
    // address's user name and password left out.
    static bool checkVideoUrl(std::string url);

    // ----- Network addresses -----------------------------------------------

    // The first IPv4 address this computer's host name resolves to, or "".
    static std::string getHostIp();
    // The text before the last "." ("" without one).
    static std::string getHostIPNetWorkID(std::string address);
    // Exactly four dotted pieces starting "10", "172"."16" or "192"."168".
    static bool checkInternalIP(std::string address);
    // The four bytes of the address id SRCADDRID, least significant first.
    static std::string getMacAddr();

    // ----- Time and date texts (local time) --------------------------------

    // "%04d-%02d-%02d %02d:%02d:%02d" of now.
    static std::string getCurrentTimeYYMMDDHHMMSS();
    // The stamp (units of 10^-digits s, digits 0 to 18) in that form; mode 1
    // adds the fraction (" %03d" for 3 digits, " %06d" for 6, " %d" for
    // others, nothing for 0). "" when the date cannot be broken down.
    static std::string getTimeStringFromTimeStamp(long long stamp, int digits, int mode);
    // Prints the same with the fraction and a line feed to standard output;
    // the character count of the last print.
    static int printTimeStamp(long long stamp, int digits);
    // "%04d%s%02d%s%02d" of today.
    static std::string getCurrentDate(std::string separator);
    // "%02d%02d" (month, day) of the day that many days from now.
    static std::string getCurrentDateMMDD(int dayOffset);
    // "%02d%s%02d%s%02d" of the time of day.
    static std::string getCurrentTime(std::string separator);
    // Now minus the given Unix seconds.
    static long long getTimeDiff(long long seconds);

    // ----- Files -----------------------------------------------------------
    // "Writable names" are relative to the writable directory; a name that
    // is empty, absolute, holds a NUL or a ".." component is refused (false,
    // nothing done) so no file lands outside that directory.

    // Creates the one directory with mode 0700; nothing reported.
    static void makedir(std::string path);
    // Whether the writable name / the full path exists (any kind of entry).
    static bool checkIsFileExsit(std::string name);
    static bool checkIsFileExsit2(std::string path);
    // rename(): 0 on success, -1 on failure.
    static int renameFile(std::string from, std::string to);
    // Writes the text up to its first zero byte as the whole file, creating
    // its last directory level; logs "Utils:: %s" with the path, and a
    // failed open or short write.
    static void writeStringAsFile(std::string content, std::string name);
    // The file (resolved by the engine's file utilities) as text; "" when it
    // cannot be read.
    static std::string readStringAsFile(std::string path);
    // The whole file in a new[] buffer the caller delete[]s, its size in
    // *size; null, *size 0 and "read error:%s" when it cannot be opened.
    static unsigned char* b_readFileData(const char* fileName, const char* mode,
                                         unsigned long long* size);
    // Writes the first length bytes of the data as the whole writable file;
    // false when it cannot be opened or not every byte was written.
    static bool b_writeFileData(const char* name, const std::string& data,
                                unsigned long long length);
    // Deletes the writable name / the full path; true when deleted.
    static bool removeFile(const char* name);
    static bool removeFilePath(const char* path);

    // ----- Settings and the account key pair -------------------------------

    // Stores the value under the key; "publicKey" and "privateKey" are kept
    // as Base64 of the value, the private one in the secret store (never in
    // the plain settings). Does not flush.
    static void UserSetStringForKey(std::string value, std::string key);
    // The stored text; for "publicKey" and "privateKey" the decoded PEM text
    // ("" when absent or not decodable). A private key an older version left
    // in the plain settings is moved into the secret store on first read.
    static std::string UserGetStringForKey(std::string key);
    // The RSA and AES helpers with the cipher side as hex text.
    static std::string EncodeRSADataPassword(const std::string& key, const std::string& data,
                                             int length);
    static std::string DecodeRSADataPassword(const std::string& key, const std::string& hex,
                                             int length);
    static std::string EncodeAESPassword(const std::string& key, const std::string& data, bool pad);
    static std::string DecodeAESPassword(const std::string& key, const std::string& hex, bool pad);
};
