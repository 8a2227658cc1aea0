"""A rendezvous server for the peer-to-peer tests, written from the packet
table of the transport: it registers clients (0x01 -> 0x02), introduces two
peers when one asks for the other (0x03) by same-network detection (0x12),
hole punching (0x04, then 0x07 on each 0x06) or its own relay (0x09, then
forwarding every peer packet by its destination id), and reports a peer
offline (0x10) when it signs off (0xFF) or was never registered.

Every datagram is printed as "rx <server port> <ip>:<port> <hex>", every one
sent as "tx <ip>:<port> <hex>" (the head only of datagrams over 64 bytes); "listening" once both ports are bound.

  fake_rendezvous.py --address 127.0.0.1 --mode relay|punch|lan
      [--nat 1] [--first-id 100] [--public 203.0.113.5:40001]
      [--drop N] [--duplicate N] [--reorder N]

The loss options act on relayed response-data packets (0x91), counted from
1: every Nth is dropped, every Nth sent twice, every Nth held back and sent
after the next one.
"""
import argparse
import selectors
import socket
import struct
import sys

PORT = 9000
HEADER = 9


def packet(kind, source, destination, payload=b""):
    return struct.pack(">BII", kind, source, destination) + payload


def shown(data):
    # Response data is long and frequent: its head is enough to follow it.
    text = data.hex()
    return text if len(data) <= 64 else text[:128] + "..."


def address_bytes(ip):
    return socket.inet_aton(ip)


class Server:
    def __init__(self, args):
        self.args = args
        self.main = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.main.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.main.bind((args.address, PORT))
        self.second = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.second.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.second.bind((args.address, PORT + 1))
        self.next_id = args.first_id
        self.clients = {}   # id -> dict(addr, local_port, type, offline)
        self.by_addr = {}   # (ip, port) -> id
        self.watchers = {}  # id -> set of ids that asked for it
        self.relayed = 0
        self.held = None

    def send(self, data, to):
        print("tx %s:%d %s" % (to[0], to[1], shown(data)), flush=True)
        self.main.sendto(data, to)

    def client_id(self, addr):
        if addr not in self.by_addr:
            self.by_addr[addr] = self.next_id
            self.next_id += 1
        return self.by_addr[addr]

    def on_register(self, data, addr):
        if len(data) < 16:
            return
        kind, addr_id, local_port = struct.unpack(">BIH", data[9:16])
        peer_id = self.client_id(addr)
        self.clients[peer_id] = {"addr": addr, "local_port": local_port,
                                 "type": kind, "offline": False}
        print("registered %d type %d addrid %d local %d" % (peer_id, kind, addr_id, local_port),
              flush=True)
        public_ip, public_port = addr
        if self.args.public:
            public_ip, text = self.args.public.split(":")
            public_port = int(text)
        reply = packet(0x02, 0, peer_id, address_bytes(public_ip) +
                       struct.pack(">HB", public_port, self.args.nat))
        self.send(reply, addr)

    def introduce(self, asking, wanted):
        # The peer asked for hears of the one asking first, so that it knows
        # the asking side before that side's first packet can reach it.
        a = self.clients[asking]
        b = self.clients[wanted]
        self.watchers.setdefault(wanted, set()).add(asking)
        self.watchers.setdefault(asking, set()).add(wanted)
        pairs = ((b, a, asking), (a, b, wanted))
        mode = self.args.mode
        for me, other, other_id in pairs:
            if mode == "lan":
                payload = b"\0\0\0\0" + struct.pack(">HI", other["local_port"], other_id)
                self.send(packet(0x12, 0, 0, payload), me["addr"])
            elif mode == "punch":
                ip, port = other["addr"]
                payload = address_bytes(ip) + struct.pack(">HI", port, other_id)
                self.send(packet(0x04, 0, 0, payload), me["addr"])
            else:
                self.send(packet(0x09, 0, 0, struct.pack(">I", other_id)), me["addr"])

    def on_connect(self, source, data):
        if len(data) < 13 or source not in self.clients:
            return
        wanted = struct.unpack(">I", data[9:13])[0]
        if wanted not in self.clients or self.clients[wanted]["offline"]:
            self.send(packet(0x10, 0, source, struct.pack(">I", wanted)),
                      self.clients[source]["addr"])
            return
        self.introduce(source, wanted)

    def on_punch_sent(self, source, data):
        if len(data) < 13 or source not in self.clients:
            return
        other = struct.unpack(">I", data[9:13])[0]
        if other not in self.clients:
            return
        ip, port = self.clients[other]["addr"]
        self.send(packet(0x07, 0, source, address_bytes(ip) + struct.pack(">HI", port, other)),
                  self.clients[source]["addr"])

    def on_sign_off(self, source):
        if source not in self.clients:
            return
        self.clients[source]["offline"] = True
        for watcher in sorted(self.watchers.get(source, ())):
            if watcher in self.clients:
                self.send(packet(0x10, 0, watcher, struct.pack(">I", source)),
                          self.clients[watcher]["addr"])

    def relay(self, data, destination):
        target = self.clients.get(destination)
        if target is None:
            return
        to = target["addr"]
        if data[0] != 0x91:
            self.send(data, to)
            return
        self.relayed += 1
        n = self.relayed
        args = self.args
        if args.drop and n % args.drop == 0:
            print("dropped %d" % n, flush=True)
            return
        if args.reorder and n % args.reorder == 0 and self.held is None:
            self.held = (data, to)
            return
        self.send(data, to)
        if args.duplicate and n % args.duplicate == 0:
            self.send(data, to)
        if self.held is not None:
            held, self.held = self.held, None
            self.send(*held)

    def on_datagram(self, sock, port):
        data, addr = sock.recvfrom(65536)
        print("rx %d %s:%d %s" % (port, addr[0], addr[1], shown(data)), flush=True)
        if len(data) < HEADER or port != PORT:
            return
        kind, source, destination = struct.unpack(">BII", data[:HEADER])
        if kind == 0x01:
            self.on_register(data, addr)
            return
        source = self.by_addr.get(addr, source)
        if kind == 0x03:
            self.on_connect(source, data)
        elif kind == 0x06:
            self.on_punch_sent(source, data)
        elif kind == 0xFF:
            self.on_sign_off(source)
        elif destination != 0:
            self.relay(data, destination)

    def run(self):
        selector = selectors.DefaultSelector()
        selector.register(self.main, selectors.EVENT_READ, PORT)
        selector.register(self.second, selectors.EVENT_READ, PORT + 1)
        print("listening", flush=True)
        while True:
            for key, _ in selector.select():
                self.on_datagram(key.fileobj, key.data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--mode", default="relay", choices=["relay", "punch", "lan"])
    parser.add_argument("--nat", type=int, default=1)
    parser.add_argument("--first-id", type=int, default=100)
    parser.add_argument("--public", default="")
    parser.add_argument("--drop", type=int, default=0)
    parser.add_argument("--duplicate", type=int, default=0)
    parser.add_argument("--reorder", type=int, default=0)
    Server(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
