# A fake UPnP gateway for the failure cases: answers the SSDP search on
# 239.255.255.250:1900 with a Location chosen by the mode and serves the
# description and SOAP replies over HTTP.
#   lan_fake_gateway.py MODE ADDRESS
#   MODE: fault (SOAP fault, status 500), no-reason ("HTTP/1.1 200" alone),
#   silent (accepts, never answers), endless (every index is an entry),
#   other-host (a Location on another host), portless (no port: HTTP on 80),
#   desc-404 (the description is not found)
import socket
import struct
import sys
import threading

mode, address = sys.argv[1], sys.argv[2]
port = 80 if mode == "portless" else 5000
host = "192.168.77.9" if mode == "other-host" else address
location = "http://%s%s/desc.xml" % (host, "" if mode == "portless" else ":%d" % port)

DESCRIPTION = ("<?xml version=\"1.0\"?><root><device><serviceList><service>"
               "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
               "<controlURL>/ctl/fake</controlURL></service></serviceList></device></root>")
ENTRY = ("<s:Envelope><s:Body><u:GetGenericPortMappingEntryResponse><NewExternalPort>%d</NewExternalPort>"
         "<NewInternalPort>80</NewInternalPort><NewInternalClient>192.168.77.2</NewInternalClient>"
         "<NewProtocol>TCP</NewProtocol><NewPortMappingDescription>e</NewPortMappingDescription>"
         "</u:GetGenericPortMappingEntryResponse></s:Body></s:Envelope>")
FAULT = ("<s:Envelope><s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
         "<detail><UPnPError><errorCode>718</errorCode></UPnPError></detail></s:Fault></s:Body></s:Envelope>")

http = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
http.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
http.bind((address, port))
http.listen(16)

ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ssdp.bind(("", 1900))
ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                socket.inet_aton("239.255.255.250") + socket.inet_aton(address))
print("ready", flush=True)


def answer_searches():
    while True:
        data, sender = ssdp.recvfrom(4096)
        print("search %d bytes from %s" % (len(data), sender[0]), flush=True)
        reply = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: "
                 "urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\nLOCATION: %s\r\n\r\n" % location)
        ssdp.sendto(reply.encode(), sender)


def respond(connection):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = connection.recv(4096)
        if not chunk:
            return
        request += chunk
    head, _, body = request.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    while len(body) < length:
        body += connection.recv(4096)
    first = head.split(b"\r\n")[0].decode()
    print("http %s" % first, flush=True)
    if first.startswith("GET"):
        if mode == "desc-404":
            connection.sendall(b"HTTP/1.1 404 Not Found\r\n\r\n" + DESCRIPTION.encode())
        else:
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + DESCRIPTION.encode())
        return
    if mode == "silent":
        threading.Event().wait()
    if mode == "fault":
        connection.sendall(b"HTTP/1.1 500 Internal Server Error\r\n\r\n" + FAULT.encode())
    elif mode == "no-reason":
        connection.sendall(b"HTTP/1.1 200\r\nContent-Type: text/xml\r\nServer: fake gateway\r\n\r\n" +
                           b"<NewExternalIPAddress>45.45.45.45</NewExternalIPAddress>")
    elif mode == "endless":
        index = int(body.split(b"<NewPortMappingIndex>")[1].split(b"<")[0])
        connection.sendall(b"HTTP/1.1 200 OK\r\n\r\n" + (ENTRY % (10000 + index)).encode())
    else:
        connection.sendall(b"HTTP/1.1 200 OK\r\n\r\n<NewExternalIPAddress>45.45.45.46</NewExternalIPAddress>")


def serve(connection):
    try:
        respond(connection)
    finally:
        connection.close()


threading.Thread(target=answer_searches, daemon=True).start()
while True:
    connection, _ = http.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
