// The ONVIF client's operations: camera search by WS-Discovery, a camera's
// H.264 stream and snapshot addresses, and pan-tilt moves, over the SOAP
// exchange of ONVIFUtil.
//
// All are blocking static calls without state: a search lasts up to 10 s,
// the media chain up to eight exchanges of about 3 s each, a move up to
// three. Nothing in the program calls them yet; a caller must run them on
// a worker thread, never on the main thread. Failures show as empty results
// and log lines, never as exceptions or codes.
#pragma once

#include "app/onvif/ONVIFUtil.h"

#include <string>
#include <vector>

class ONVIFHelper {
public:
    ONVIFHelper() = delete;

    // A camera's stream address in parts, and the parts of its snapshot
    // address a caller needs to rebuild it. A non-empty host means success.
    // No credentials are ever put into either address.
    struct MediaInfo {
        std::string protocol;
        std::string host;
        std::string port;         // decimal; the scheme's default when none is named
        std::string mediaPath;    // path, and "?" and the query when there is one
        std::string onvifUrl;     // the media service path the requests went to
        std::string snapshotPath; // path, and "?" and the query when there is one
        std::string snapshotPort;
        bool flag = false;

        MediaInfo() = default;
        ~MediaInfo() = default;
    };

    // Searches the local network for network video transmitters (search) or
    // any WS-Discovery device (search2): the cameras found, once each, in
    // the order first seen.
    static std::vector<ONVIFUtil::CameraAddress> search();
    static std::vector<ONVIFUtil::CameraAddress> search2();

    // The stream and snapshot addresses of the camera's H.264 profile of
    // least height below 2160, with HTTP authentication; when that gives no
    // stream host, once more with a WS-Security header in every request and
    // no HTTP authentication.
    static MediaInfo getMediaUri(std::string host, std::string port, std::string url, std::string user,
                                 std::string password);
    // The same with HTTP authentication only (an empty user name: none).
    static MediaInfo getMediaUri2(std::string host, std::string port, std::string url, std::string user,
                                  std::string password);

    // Moves the head one relative step of 0.2 (1 tilt up, 2 tilt down, 3 pan
    // left, 4 pan right) with the profile "prof0". The PTZ path is found
    // through GetCapabilities when none is given. The credentials sign the
    // discovery requests only. Another direction sends nothing.
    static void moveCamera(std::string host, std::string port, std::string user, std::string password, int direction,
                           std::string ptzPath);
    // Starts a continuous move at 0.2 in the direction (zoom at 0.5) with the
    // camera's first profile; no credentials, no Stop.
    static void moveCamera2(std::string host, std::string port, int direction, std::string ptzPath);

    // The text with the namespace prefix removed from the name of every start
    // and end tag ("<s:Body>" becomes "<Body>"); attribute names and
    // namespace declarations stay. Purely textual: it reaches into CDATA and
    // comments too. Any thread.
    static std::string removeXMLTagsPrefix(std::string xml);
};
