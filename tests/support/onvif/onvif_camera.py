#!/usr/bin/env python3
"""An ONVIF camera for the client's tests: device, media and PTZ services
over plain HTTP on a loopback port, with HTTP Basic or Digest on the paths
named, and the WS-Security UsernameToken digest checked on others.

Every request is recorded: its body goes to <record>/<n>.xml and one line
"request <n> path=... action=... auth=... wsse=... nonce=... digest=...
type=... status=..."
to standard output (flushed before the reply is sent); an HTTP
authentication challenge prints "challenge path=...". The first line is
"listening on 127.0.0.1:<port>".

    onvif_camera.py --record DIR [--port N] [--user U --password P]
        [--digest PATH]... [--basic PATH]... [--wsse PATH]...
        [--capabilities FILE] [--profiles SPEC | --profiles-file FILE]
        [--stream-uri URI] [--snapshot-uri URI] [--fail ACTION]...

SPEC is "token:encoding:height,..." ("-" as a token: no token attribute,
"-" as a height: no Resolution). A capabilities FILE is sent as it stands,
with "{port}" replaced by the camera's port; by default the Media and PTZ
services are /onvif/Media and /onvif/ptz_service. --fail ACTION answers
that action with a SOAP fault (status 500); --fail GetProfiles=empty with
an empty 200 reply.
"""
import argparse
import base64
import hashlib
import http.server
import os
import re
import secrets
import sys
import threading
import xml.etree.ElementTree as ElementTree

SOAP = "http://www.w3.org/2003/05/soap-envelope"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
REALM = "onvif-test-camera"

ENVELOPE = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:tds="http://www.onvif.org/ver10/device/wsdl" '
            'xmlns:trt="http://www.onvif.org/ver10/media/wsdl" '
            'xmlns:tptz="http://www.onvif.org/ver20/ptz/wsdl" '
            'xmlns:tt="http://www.onvif.org/ver10/schema">\n'
            '<SOAP-ENV:Body>{}</SOAP-ENV:Body></SOAP-ENV:Envelope>\n')

CAPABILITIES = ('<tds:GetCapabilitiesResponse><tds:Capabilities>'
                '<tt:Device><tt:XAddr>http://127.0.0.1:{port}/onvif/device_service</tt:XAddr></tt:Device>'
                '<tt:Media><tt:XAddr>http://127.0.0.1:{port}/onvif/Media</tt:XAddr>'
                '<tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast></tt:StreamingCapabilities>'
                '</tt:Media>'
                '<tt:PTZ><tt:XAddr>http://127.0.0.1:{port}/onvif/ptz_service</tt:XAddr></tt:PTZ>'
                '</tds:Capabilities></tds:GetCapabilitiesResponse>')


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def profiles_reply(spec):
    profiles = []
    for item in filter(None, spec.split(",")):
        token, encoding, height = item.split(":")
        token_attribute = "" if token == "-" else ' token="{}"'.format(escape(token))
        resolution = "" if height == "-" else (
            "<tt:Resolution><tt:Width>{}</tt:Width><tt:Height>{}</tt:Height></tt:Resolution>"
            .format(int(height) * 16 // 9, height))
        profiles.append(
            '<trt:Profiles fixed="true"{}><tt:Name>{}</tt:Name>'
            '<tt:VideoEncoderConfiguration token="enc"><tt:Name>enc</tt:Name>'
            '<tt:Encoding>{}</tt:Encoding>{}<tt:Quality>4</tt:Quality></tt:VideoEncoderConfiguration>'
            '</trt:Profiles>'.format(token_attribute, escape(token), encoding, resolution))
    return "<trt:GetProfilesResponse>{}</trt:GetProfilesResponse>".format("".join(profiles))


def fault(reason):
    return ('<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>'
            '</SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang="en">{}</SOAP-ENV:Text>'
            '</SOAP-ENV:Reason></SOAP-ENV:Fault>'.format(escape(reason)))


def local(tag):
    return tag.rsplit("}", 1)[-1]


class Camera:
    def __init__(self, options):
        self.options = options
        self.count = 0
        self.lock = threading.Lock()
        self.nonces = set()

    def check_wsse(self, root):
        """'none', 'ok' or 'bad', the raw nonce text and the digest."""
        header = root.find("{%s}Header" % SOAP)
        security = None if header is None else header.find("{%s}Security" % WSSE)
        if security is None:
            return "none", "", ""
        token = security.find("{%s}UsernameToken" % WSSE)
        if token is None:
            return "bad", "", ""
        user = token.findtext("{%s}Username" % WSSE) or ""
        digest = token.findtext("{%s}Password" % WSSE) or ""
        nonce_text = token.findtext("{%s}Nonce" % WSSE) or ""
        created = token.findtext("{%s}Created" % WSU) or ""
        try:
            nonce = base64.b64decode(nonce_text, validate=True)
        except ValueError:
            return "bad", "", digest
        expected = base64.b64encode(hashlib.sha1(
            nonce + created.encode() + self.options.password.encode()).digest()).decode()
        created_form = re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.123Z", created)
        if user != self.options.user or digest != expected or not created_form:
            return "bad", nonce.decode("latin-1"), digest
        return "ok", nonce.decode("latin-1"), digest

    def reply_for(self, action):
        options = self.options
        failing = dict(item.partition("=")[::2] for item in options.fail)
        if action in failing:
            if failing[action] == "empty":
                return 200, ""
            return 500, ENVELOPE.format(fault("the camera refused " + action))
        if action == "GetCapabilities":
            return 200, ENVELOPE.format(options.capabilities.replace("{port}", str(options.bound_port)))
        if action == "GetProfiles":
            return 200, ENVELOPE.format(options.profiles)
        if action in ("GetStreamUri", "GetSnapshotUri"):
            uri = options.stream_uri if action == "GetStreamUri" else options.snapshot_uri
            return 200, ENVELOPE.format(
                '<trt:{0}Response><trt:MediaUri><tt:Uri>{1}</tt:Uri>'
                '<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:Timeout>PT0S</tt:Timeout>'
                '</trt:MediaUri></trt:{0}Response>'.format(action, escape(uri)))
        if action in ("RelativeMove", "ContinuousMove"):
            return 200, ENVELOPE.format("<tptz:{}Response/>".format(action))
        return 400, ENVELOPE.format(fault("no such action: " + action))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    camera = None

    def log_message(self, *args):
        pass

    def challenge(self, scheme):
        print("challenge path={} scheme={}".format(self.path, scheme), flush=True)
        if scheme == "digest":
            nonce = secrets.token_hex(16)
            self.camera.nonces.add(nonce)
            value = 'Digest realm="{}", qop="auth", nonce="{}", algorithm=MD5'.format(REALM, nonce)
        else:
            value = 'Basic realm="{}"'.format(REALM)
        self.send_response(401)
        self.send_header("WWW-Authenticate", value)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def http_auth(self):
        """The scheme the request authenticated with ('none', 'basic',
        'digest'), or None when the path wants one it did not pass."""
        options = self.camera.options
        header = self.headers.get("Authorization", "")
        if self.path in options.basic:
            expected = "Basic " + base64.b64encode(
                "{}:{}".format(options.user, options.password).encode()).decode()
            return "basic" if header == expected else None
        if self.path in options.digest:
            if not header.startswith("Digest "):
                return None
            fields = dict(re.findall(r'(\w+)="?([^",]*)"?', header[7:]))
            if fields.get("nonce") not in self.camera.nonces or fields.get("username") != options.user:
                return None
            first = hashlib.md5("{}:{}:{}".format(options.user, REALM, options.password).encode()).hexdigest()
            second = hashlib.md5("POST:{}".format(fields.get("uri", "")).encode()).hexdigest()
            response = hashlib.md5(":".join([first, fields.get("nonce", ""), fields.get("nc", ""),
                                             fields.get("cnonce", ""), fields.get("qop", ""),
                                             second]).encode()).hexdigest()
            return "digest" if response == fields.get("response") else None
        return "basic" if header.startswith("Basic ") else ("digest" if header.startswith("Digest ") else "none")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        options = self.camera.options
        auth = self.http_auth()
        if auth is None:
            self.challenge("basic" if self.path in options.basic else "digest")
            return
        try:
            root = ElementTree.fromstring(body)
            body_element = root.find("{%s}Body" % SOAP)
            action = local(body_element[0].tag) if body_element is not None and len(body_element) else "-"
            wsse, nonce, digest = self.camera.check_wsse(root)
        except ElementTree.ParseError:
            action, wsse, nonce, digest = "malformed", "none", "", ""
        status, reply = self.camera.reply_for(action)
        if self.path in options.wsse and wsse != "ok":
            status, reply = 400, ENVELOPE.format(fault("not authorized"))
        with self.camera.lock:
            self.camera.count += 1
            number = self.camera.count
        with open(os.path.join(options.record, "{}.xml".format(number)), "wb") as out:
            out.write(body)
        print("request {} path={} action={} auth={} wsse={} nonce={} digest={} type={} status={}".format(
            number, self.path, action, auth, wsse, nonce or "-", digest or "-",
            self.headers.get("Content-Type", "-").replace(" ", ""), status), flush=True)
        data = reply.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--record", required=True)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="")
    parser.add_argument("--digest", action="append", default=[])
    parser.add_argument("--basic", action="append", default=[])
    parser.add_argument("--wsse", action="append", default=[])
    parser.add_argument("--capabilities")
    parser.add_argument("--profiles", default="main:H264:1080")
    parser.add_argument("--profiles-file")
    parser.add_argument("--stream-uri", default="rtsp://127.0.0.1:554/ch1")
    parser.add_argument("--snapshot-uri", default="http://127.0.0.1/snapshot.jpg")
    parser.add_argument("--fail", action="append", default=[])
    options = parser.parse_args()
    if options.capabilities:
        with open(options.capabilities) as source:
            options.capabilities = source.read()
    else:
        options.capabilities = CAPABILITIES
    if options.profiles_file:
        with open(options.profiles_file) as source:
            options.profiles = source.read()
    else:
        options.profiles = profiles_reply(options.profiles)
    os.makedirs(options.record, exist_ok=True)

    Handler.camera = Camera(options)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    options.bound_port = server.server_address[1]
    print("listening on 127.0.0.1:{}".format(options.bound_port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
