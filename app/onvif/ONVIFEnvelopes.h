// The constant message texts of the ONVIF client: one line each, no
// whitespace between tags, placeholders in square brackets. Before a text
// is posted, the first occurrence of each placeholder it uses is replaced
// (onvif::fillPlaceholders); every other character goes out as stored.
#pragma once

namespace onvif::envelope {

// The WS-Security header (601 characters). Its "s:mustUnderstand" needs
// the envelope it is pasted into to bind "s".
inline constexpr const char* authFmtStr =
    "<Security s:mustUnderstand=\"1\" "
    "xmlns=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">"
    "<UsernameToken><Username>[Auth_UserName]</Username>"
    "<Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
    "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">[Auth_Digest]</Password>"
    "<Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
    "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">[Auth_Nonce]</Nonce>"
    "<Created xmlns=\"http://docs.oasis-open.org/wss/2004/01/"
    "oasis-200401-wss-wssecurity-utility-1.0.xsd\">[Auth_TimeStamp]</Created>"
    "</UsernameToken></Security>";

#define ONVIF_PROBE_HEAD                                                                                   \
    "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\" "                                         \
    "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><Header>"                                       \
    "<wsa:MessageID xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">[MessageID]"            \
    "</wsa:MessageID>"                                                                                     \
    "<wsa:To xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"                              \
    "urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"                                                \
    "<wsa:Action xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"                          \
    "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action></Header>"                          \
    "<Body><Probe xmlns=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "                              \
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
#define ONVIF_PROBE_TAIL "<Scopes /></Probe></Body></Envelope>"

// The WS-Discovery Probe for network video transmitters (735 characters)
// and for any device (694).
inline constexpr const char* actionProbeFmtStr =
    ONVIF_PROBE_HEAD "<Types>dn:NetworkVideoTransmitter</Types>" ONVIF_PROBE_TAIL;
inline constexpr const char* actionProbeFmtStr2 = ONVIF_PROBE_HEAD ONVIF_PROBE_TAIL;

// The media and device requests. The header form carries a WS-Addressing
// message id and the WS-Security header; the bare form no SOAP header.
#define ONVIF_HEADER_ENVELOPE                                                                              \
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "                                     \
    "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"                                          \
    "<a:MessageID>[MessageID]</a:MessageID>"                                                               \
    "<a:ReplyTo><a:Address>http://www.w3.org/2005/08/addressing/anonymous</a:Address></a:ReplyTo>"         \
    "[AuthString]</s:Header>"
#define ONVIF_BARE_ENVELOPE "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
#define ONVIF_BODY                                                                                         \
    "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "                                     \
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
#define ONVIF_END "</s:Body></s:Envelope>"

#define ONVIF_GET_CAPABILITIES                                                                             \
    "<GetCapabilities xmlns=\"http://www.onvif.org/ver10/device/wsdl\"><Category>All</Category>"           \
    "</GetCapabilities>"
#define ONVIF_GET_PROFILES "<GetProfiles xmlns=\"http://www.onvif.org/ver10/media/wsdl\"></GetProfiles>"
#define ONVIF_GET_STREAM_URI                                                                               \
    "<GetStreamUri xmlns=\"http://www.onvif.org/ver10/media/wsdl\"><StreamSetup>"                          \
    "<Stream xmlns=\"http://www.onvif.org/ver10/schema\">RTP-Unicast</Stream>"                             \
    "<Transport xmlns=\"http://www.onvif.org/ver10/schema\"><Protocol>RTSP</Protocol></Transport>"         \
    "</StreamSetup><ProfileToken>[ProfileToken]</ProfileToken></GetStreamUri>"
#define ONVIF_GET_SNAPSHOT_URI                                                                             \
    "<GetSnapshotUri xmlns=\"http://www.onvif.org/ver10/media/wsdl\">"                                     \
    "<ProfileToken>[ProfileToken]</ProfileToken></GetSnapshotUri>"

inline constexpr const char* actionGetCapabilitiesFmtStr =
    ONVIF_HEADER_ENVELOPE ONVIF_BODY ONVIF_GET_CAPABILITIES ONVIF_END;
inline constexpr const char* actionGetProfileFmtStr = ONVIF_HEADER_ENVELOPE ONVIF_BODY ONVIF_GET_PROFILES ONVIF_END;
inline constexpr const char* actionGetStreamUriFmtStr =
    ONVIF_HEADER_ENVELOPE ONVIF_BODY ONVIF_GET_STREAM_URI ONVIF_END;
inline constexpr const char* actionGetSnapshotUriFmtStr =
    ONVIF_HEADER_ENVELOPE ONVIF_BODY ONVIF_GET_SNAPSHOT_URI ONVIF_END;

inline constexpr const char* actionGetCapabilitiesFmtStr2 =
    ONVIF_BARE_ENVELOPE ONVIF_BODY ONVIF_GET_CAPABILITIES ONVIF_END;
inline constexpr const char* actionGetProfileFmtStr2 = ONVIF_BARE_ENVELOPE ONVIF_BODY ONVIF_GET_PROFILES ONVIF_END;
inline constexpr const char* actionGetStreamUriFmtStr2 = ONVIF_BARE_ENVELOPE ONVIF_BODY ONVIF_GET_STREAM_URI ONVIF_END;
inline constexpr const char* actionGetSnapshotUriFmtStr2 =
    ONVIF_BARE_ENVELOPE ONVIF_BODY ONVIF_GET_SNAPSHOT_URI ONVIF_END;

// The pan and tilt moves: a relative move (with an XML declaration) and a
// continuous move that also asks for zoom at 0.5. Neither has a header.
#define ONVIF_PTZ_ENVELOPE                                                                                 \
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "                                     \
    "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\">"   \
    "<s:Body>"
inline constexpr const char* actionRelativeMoveFmtStr =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" ONVIF_PTZ_ENVELOPE
    "<tptz:RelativeMove><tptz:ProfileToken>[ProfileToken]</tptz:ProfileToken>"
    "<tptz:Translation>[Translation]</tptz:Translation></tptz:RelativeMove>" ONVIF_END;
inline constexpr const char* actionRelativeMoveFmtStr2 =
    ONVIF_PTZ_ENVELOPE "<tptz:ContinuousMove><tptz:ProfileToken>[ProfileToken]</tptz:ProfileToken>"
    "<tptz:Velocity>[Translation]<tt:Zoom x=\"0.5\" /></tptz:Velocity></tptz:ContinuousMove>" ONVIF_END;

#undef ONVIF_PROBE_HEAD
#undef ONVIF_PROBE_TAIL
#undef ONVIF_HEADER_ENVELOPE
#undef ONVIF_BARE_ENVELOPE
#undef ONVIF_BODY
#undef ONVIF_END
#undef ONVIF_GET_CAPABILITIES
#undef ONVIF_GET_PROFILES
#undef ONVIF_GET_STREAM_URI
#undef ONVIF_GET_SNAPSHOT_URI
#undef ONVIF_PTZ_ENVELOPE

// The text of each pan-tilt direction (1 up, 2 down, 3 left, 4 right);
// nothing for any other code.
inline const char* translationForDirection(int direction) {
    switch (direction) {
    case 1: return "<tt:PanTilt y=\"0.2\" />";
    case 2: return "<tt:PanTilt y=\"-0.2\" />";
    case 3: return "<tt:PanTilt x=\"-0.2\" />";
    case 4: return "<tt:PanTilt x=\"0.2\" />";
    default: return nullptr;
    }
}

} // namespace onvif::envelope
