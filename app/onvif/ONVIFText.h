// Text helpers of the ONVIF client: escaping what goes into an envelope,
// decoding entities in what comes back, filling an envelope's placeholders,
// and cutting secrets out of what goes to the log. Pure functions, any
// thread.
#pragma once

#include "app/onvif/ONVIFUtil.h"

#include <string>
#include <utility>
#include <vector>

namespace onvif {

// The text with &, <, >, " and ' written as the predefined entities, fit
// for element text and double- or single-quoted attribute values.
std::string xmlEscape(const std::string& text);

// The text with the predefined entities (&amp; &lt; &gt; &quot; &apos;)
// and the decimal and hexadecimal character references turned into their
// characters (UTF-8). A reference that names no character (zero, a
// surrogate, beyond U+10FFFF, or malformed) and any other entity stay as
// written.
std::string decodeXmlEntities(const std::string& text);

// The template with the first occurrence of each placeholder replaced by
// its value. Occurrences are found in the template alone, so a value that
// itself holds a placeholder's text is pasted as it stands.
std::string fillPlaceholders(const std::string& templateText,
                             const std::vector<std::pair<std::string, std::string>>& values);

// The text as it may be logged: every element whose local name is
// "Security" (the WS-Security header with its password digest) replaced by
// a note, and the user part ("user:password@") of every address dropped.
std::string redactForLog(const std::string& text);

// The element lookup of ONVIFUtil::getElementValueByName without its log
// line.
std::vector<ONVIFUtil::XMLElement> findElements(const std::string& xml, const std::string& name);

// The path of a service address in a GetCapabilities reply: after the
// first service marker (":Media>", ":PTZ>"), the first ":XAddr>", and from
// the first "/" at least 15 characters past it (so past the scheme and into
// the host) up to the next "</" or the end. The fallback when a marker is
// missing or the path comes out empty.
std::string servicePathFromCapabilities(const std::string& reply, const std::string& serviceMarker,
                                        const std::string& fallback);

} // namespace onvif
