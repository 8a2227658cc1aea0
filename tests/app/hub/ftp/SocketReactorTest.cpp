// The FTP receiver's socket reactor with real TCP clients on loopback: a
// line service built on its callbacks, the first registration kept, the
// connection limit, the sockets it refuses to open, and a reply larger
// than a socket buffer to a client that reads late.
#include "app/hub/ftp/SocketReactor.h"

#include "tests/support/OpenDescriptors.h"
#include "tests/support/Wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using hub::SocketDelegate;

using tess::test::openDescriptors;

// receiveBuffer: a small receive buffer makes the server's sends fill up.
int connectTo(uint16_t port, int receiveBuffer = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    timeval wait{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    return fd;
}

std::string readBytes(int fd, size_t n) {
    std::string got;
    char piece[65536];
    while (got.size() < n) {
        const ssize_t r = recv(fd, piece, sizeof(piece), 0);
        if (r <= 0) {
            break;
        }
        got.append(piece, static_cast<size_t>(r));
    }
    return got;
}

// What the service has seen of its connections, changed by the reactor's
// callbacks.
struct Served {
    std::map<int, std::deque<std::string>> replies;
    std::vector<std::string> received;
    int closes = 0;
    int accepted = 0;
    std::vector<int> sockets; // as accepted
};

// The port a socket is bound to; 0 when it cannot be read.
uint16_t boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Upper-cases what it receives and sends it back, one queued reply per
// writable pass; clears a connection when its peer closes.
class UpperService {
public:
    SocketDelegate reactor;
    tess::test::Awaited<Served> served;
    uint16_t port = 0;

    UpperService() {
        // On a port the system picks, read back from the listening socket.
        const int listener = reactor.createNewUnicastStreamSocket("127.0.0.1", 0, SocketDelegate::IPV4, true);
        EXPECT_GE(listener, 0);
        port = boundPort(listener);
        reactor.setnewConnectionCallback(listener, [this](int, int fd) { serve(fd); });
        reactor.setnewConnectionCallback(listener, [](int, int) { ADD_FAILURE() << "a second registration won"; });
        reactor.start();
    }
    ~UpperService() { reactor.shutdown(); }

    void serve(int fd) {
        served.change([&](Served& s) {
            ++s.accepted;
            s.sockets.push_back(fd);
        });
        reactor.setRecvCallback(fd, [this](int socket, std::string& data, int& length) {
            const std::string piece = data.substr(0, static_cast<size_t>(length));
            std::string reply = piece;
            for (char& c : reply) {
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            }
            served.change([&](Served& s) {
                s.received.push_back(piece);
                s.replies[socket].push_back(reply);
            });
        });
        reactor.setSendCallback(fd, [this](int socket, std::string& data, int& length) {
            served.change([&](Served& s) {
                auto& queue = s.replies[socket];
                if (!queue.empty()) {
                    data = queue.front();
                    length = static_cast<int>(data.size());
                    queue.pop_front();
                }
            });
        });
        reactor.setCloseCallback(fd, [this](int socket) {
            reactor.clearConnectedSocket(socket);
            served.change([](Served& s) { ++s.closes; });
        });
    }
    template <typename Done>
    bool waitFor(Done done) {
        return served.waitFor(done);
    }
};

TEST(SocketReactorTest, ServesLinesAndClearsClosedConnections) {
    UpperService service;
    const int client = connectTo(service.port);
    ASSERT_GE(client, 0);
    ASSERT_EQ(send(client, "hello ", 6, 0), 6);
    EXPECT_EQ(readBytes(client, 6), "HELLO ");
    ASSERT_EQ(send(client, "again", 5, 0), 5);
    EXPECT_EQ(readBytes(client, 5), "AGAIN");
    close(client);
    ASSERT_TRUE(service.waitFor([](const Served& s) { return s.closes == 1; }));
    EXPECT_EQ(service.served.get().received, (std::vector<std::string>{"hello ", "again"}));
}

TEST(SocketReactorTest, SixteenConnectionsAreServedAndTheSeventeenthIsClosed) {
    UpperService service;
    std::vector<int> clients;
    for (size_t i = 0; i < SocketDelegate::kMaxConnections; ++i) {
        clients.push_back(connectTo(service.port));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(service.waitFor([&](const Served& s) { return s.accepted == static_cast<int>(i + 1); }));
    }
    const int extra = connectTo(service.port);
    ASSERT_GE(extra, 0);
    char byte;
    EXPECT_EQ(recv(extra, &byte, 1, 0), 0) << "the reactor closes a connection over its limit";
    close(extra);
    for (int client : clients) {
        ASSERT_EQ(send(client, "x", 1, 0), 1);
        EXPECT_EQ(readBytes(client, 1), "X");
    }
    close(clients[0]);
    ASSERT_TRUE(service.waitFor([](const Served& s) { return s.closes == 1; }));
    const int next = connectTo(service.port);
    ASSERT_TRUE(service.waitFor([](const Served& s) { return s.accepted == 17; }));
    ASSERT_EQ(send(next, "y", 1, 0), 1);
    EXPECT_EQ(readBytes(next, 1), "Y");
    close(next);
    for (size_t i = 1; i < clients.size(); ++i) {
        close(clients[i]);
    }
}

// A reply much larger than the socket's buffers reaches a client that only
// starts reading later, whole and in order.
TEST(SocketReactorTest, LargeReplyArrivesWholeAtASlowReader) {
    UpperService service;
    const int client = connectTo(service.port, 4096);
    ASSERT_GE(client, 0);
    std::string request(4 << 20, 'a');
    for (size_t i = 0; i < request.size(); i += 97) {
        request[i] = 'b';
    }
    std::string expected = request;
    for (char& c : expected) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(client, request.data() + sent, request.size() - sent, 0);
        ASSERT_GT(n, 0);
        sent += static_cast<size_t>(n);
    }
    ASSERT_TRUE(service.waitFor([&](const Served& s) {
        size_t got = 0;
        for (const std::string& piece : s.received) {
            got += piece.size();
        }
        return got == request.size();
    }));
    EXPECT_EQ(readBytes(client, expected.size()), expected);
    close(client);
}

// A held connection's bytes wait while another's are served, pass after
// pass, and come once it is released.
TEST(SocketReactorTest, HeldInputIsReadOnlyOnceReleased) {
    UpperService service;
    const int held = connectTo(service.port);
    ASSERT_TRUE(service.waitFor([](const Served& s) { return s.accepted == 1; }));
    const int heldSocket = service.served.read([](const Served& s) { return s.sockets[0]; });
    service.reactor.holdInput(heldSocket, true);
    const int other = connectTo(service.port);
    ASSERT_TRUE(service.waitFor([](const Served& s) { return s.accepted == 2; }));
    ASSERT_EQ(send(held, "held", 4, 0), 4);
    for (const char* word : {"one", "two"}) {
        ASSERT_EQ(send(other, word, 3, 0), 3);
        std::string upper = word;
        for (char& c : upper) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(readBytes(other, 3), upper);
    }
    EXPECT_EQ(service.served.get().received, (std::vector<std::string>{"one", "two"}));
    service.reactor.holdInput(heldSocket, false);
    EXPECT_EQ(readBytes(held, 4), "HELD");
    close(held);
    close(other);
}

TEST(SocketReactorTest, RefusedSocketsLeaveNothingOpen) {
    SocketDelegate reactor;
    const int before = openDescriptors();
    struct Case {
        std::string address;
        int version;
    };
    for (const Case& c : {Case{"127.0.0.1", 2}, Case{"::1", 0}, Case{"127.0.0.1", 1}, Case{"not an address", 0}}) {
        EXPECT_EQ(reactor.createNewUnicastStreamSocket(c.address, 0, static_cast<SocketDelegate::SocketVersion>(c.version),
                                                       true),
                  -1)
            << c.address << " " << c.version;
    }
    const int first = reactor.createNewUnicastStreamSocket("127.0.0.1", 0, SocketDelegate::IPV4, true);
    ASSERT_GE(first, 0);
    const uint16_t port = boundPort(first);
    ASSERT_NE(port, 0);
    EXPECT_EQ(reactor.createNewUnicastStreamSocket("127.0.0.1", port, SocketDelegate::IPV4, true), -1) << "in use";
    close(first);
    EXPECT_EQ(openDescriptors(), before);
    reactor.shutdown(); // never started: returns at once
}

} // namespace
