#!/usr/bin/env python3
"""A WS-Discovery responder for the ONVIF client's tests: joins
239.255.255.250:3702 and answers every Probe as scripted, by unicast to
the address the probe came from.

    wsd_responder.py [--answer SPEC]... [--chatty SPEC]

SPEC is comma-separated key=value pairs:
    from=ADDRESS    the source address of the answer (a loopback address)
    xaddrs=TEXT     the XAddrs text
    relates=probe   RelatesTo names the probe's MessageID (the default);
                    anything else is written as it stands
    pad=N           a comment after the envelope makes the datagram N bytes
Each --answer is sent once for every probe received; a --chatty answer is
sent every 50 ms after the first probe, until the responder is stopped.
Prints "listening" once it has joined the group, and
"probe id=<MessageID> types=<Types or ->" for every probe.
"""
import argparse
import re
import socket
import struct
import sys
import threading
import time
import uuid

GROUP = "239.255.255.250"
PORT = 3702

MATCH = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" '
         'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
         'xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" '
         'xmlns:dn="http://www.onvif.org/ver10/network/wsdl">'
         '<SOAP-ENV:Header><wsa:MessageID>urn:uuid:{message}</wsa:MessageID>'
         '<wsa:RelatesTo>{relates}</wsa:RelatesTo>'
         '<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>'
         '<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>'
         '</SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>'
         '<d:XAddrs>{xaddrs}</d:XAddrs>'
         '<wsa:EndpointReference><wsa:Address>urn:uuid:{device}</wsa:Address></wsa:EndpointReference>'
         '<d:Types>dn:NetworkVideoTransmitter</d:Types>'
         '<d:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/TestCamera</d:Scopes>'
         '<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>'
         '</SOAP-ENV:Body></SOAP-ENV:Envelope>')


def parse(spec):
    fields = dict(item.split("=", 1) for item in spec.split(","))
    fields.setdefault("relates", "probe")
    fields.setdefault("from", "127.0.0.1")
    return fields


def datagram(fields, probe_id):
    relates = probe_id if fields["relates"] == "probe" else fields["relates"]
    text = MATCH.format(message=uuid.uuid4(), relates=relates, xaddrs=fields["xaddrs"], device=uuid.uuid4())
    data = text.encode()
    if "pad" in fields:
        wanted = int(fields["pad"])
        filler = wanted - len(data) - len("<!---->")
        data += b"<!--" + b"x" * max(filler, 0) + b"-->"
    return data


def send(fields, probe_id, destination):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind((fields["from"], 0))
    sender.sendto(datagram(fields, probe_id), destination)
    sender.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", action="append", default=[])
    parser.add_argument("--chatty")
    options = parser.parse_args()
    answers = [parse(spec) for spec in options.answer]
    chatty = parse(options.chatty) if options.chatty else None

    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("", PORT))
    listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("0.0.0.0")))
    print("listening", flush=True)
    chatter = None
    while True:
        data, source = listener.recvfrom(65536)
        text = data.decode("utf-8", "replace")
        probe_id = re.search(r"<(?:\w+:)?MessageID[^>]*>([^<]*)<", text)
        probe_id = probe_id.group(1) if probe_id else ""
        types = re.search(r"<(?:\w+:)?Types>([^<]*)<", text)
        print("probe id={} types={}".format(probe_id, types.group(1) if types else "-"), flush=True)
        for fields in answers:
            send(fields, probe_id, source)
        if chatty and chatter is None:
            def chat(probe_id=probe_id, source=source):
                while True:
                    send(chatty, probe_id, source)
                    time.sleep(0.05)
            chatter = threading.Thread(target=chat, daemon=True)
            chatter.start()


if __name__ == "__main__":
    sys.exit(main())
