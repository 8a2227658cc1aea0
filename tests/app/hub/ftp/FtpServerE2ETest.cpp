// The FTP receiver on a free loopback port against python3's ftplib, curl
// and lftp as clients, and raw sockets for what clients do wrong: the replies
// of a whole upload, the bytes and the callbacks the owner hears, split and
// pipelined lines, refused logins ending the session, a data connection
// from another address, and the command parser's table.
#include "app/hub/ftp/FtpServer.h"

#include "engine/base/Clock.h"
#include "tests/app/hub/ftp/EagerUpload.h"
#include "tests/support/FreePort.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using hub::FtpServer;

const std::string kPassword = "ftp-secret";

// What the owner hears, and how it answers.
struct Heard {
    std::vector<std::string> events;
    std::string bytes;
    std::vector<int> chunks;
    bool opens = true;  // the put-start answer
    size_t storable = SIZE_MAX; // bytes the owner stores before its writes fail

    long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
};

// The server's callbacks change what is heard; the test waits on it.
struct Owner {
    tess::test::Awaited<Heard> heard;

    void note(const std::string& event) {
        heard.change([&](Heard& h) { h.events.push_back(event); });
    }
    bool waitFor(const std::string& event) {
        return heard.waitFor([&](const Heard& h) { return h.count(event) > 0; });
    }
};

class FtpServerE2ETest : public ::testing::Test {
protected:
    Owner owner;
    FtpServer server;
    uint16_t port = 0;

    void SetUp() override {
        port = tess::test::freePort();
        server.setLoginCheck([](const std::string& user, const std::string& password) {
            return user == "42-7" && password == kPassword;
        });
        server.setsessionOpenCallback([this](int, std::string& user, std::string&) { owner.note("open " + user); });
        server.setStartPutCallback([this](int, std::string& name) {
            owner.note("stor " + name);
            return owner.heard.read([](const Heard& h) { return h.opens; });
        });
        server.setDoingPutCallback([this](int, std::string& data, int length) {
            bool stored = false;
            owner.heard.change([&](Heard& h) {
                if (h.bytes.size() + static_cast<size_t>(length) <= h.storable) {
                    h.bytes.append(data, 0, static_cast<size_t>(length));
                    h.chunks.push_back(length);
                    stored = true;
                }
            });
            return stored;
        });
        server.setEndPutCallback([this](int) { owner.note("end"); });
        server.setErrPutCallback([this](int) { owner.note("error"); });
        server.setsessionCloseCallback([this](int) { owner.note("close"); });
        ASSERT_EQ(server.startServer("127.0.0.1", port, hub::SocketDelegate::IPV4), 0);
    }
    void TearDown() override { EXPECT_EQ(server.shutdownServer(), 0); }

    // From the loopback address `source` (another peer of the network).
    int connectControl(const char* source = "127.0.0.1") {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        inet_pton(AF_INET, source, &own.sin_addr);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(own)), 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        timeval wait{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        return fd;
    }
    // Reads until n reply lines have come (or the peer ends).
    static std::string readLines(int fd, size_t n) {
        std::string got;
        char byte;
        size_t lines = 0;
        while (lines < n && recv(fd, &byte, 1, 0) == 1) {
            got += byte;
            lines += byte == '\n' ? 1 : 0;
        }
        return got;
    }
};

TEST_F(FtpServerE2ETest, FtplibUploadReachesTheOwnerWithEveryReply) {
    const std::string script = R"(
import ftplib, io, sys
ftp = ftplib.FTP()
print(ftp.connect('127.0.0.1', int(sys.argv[1])))
print(ftp.login('42-7', sys.argv[2]))
print(ftp.sendcmd('SYST'))
print(ftp.sendcmd('TYPE I'))
print(ftp.pwd())
print(ftp.cwd('cache'))
print(ftp.sendcmd('NOOP') if False else 'skipped')
data = bytes((i * 7) % 256 for i in range(2049))
print(ftp.storbinary('STOR  alarm 1.mp4', io.BytesIO(data)))
print(ftp.sendcmd('QUIT'))
)";
    const tess::test::RunResult run = tess::test::runPython(script, {std::to_string(port), kPassword});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "220 Camera Hub Ftp Server\n230 User logged in\n215 UNIX \n200 Type set to I\n/\n"
              "250 CWD command sucessful\nskipped\n226 Closing data connection\n221 Goodbye\n");
    ASSERT_TRUE(owner.waitFor("close"));
    const Heard heard = owner.heard.get();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"open 42-7", "stor alarm 1.mp4", "end", "close"}));
    ASSERT_EQ(heard.bytes.size(), 2049u);
    for (size_t i = 0; i < heard.bytes.size(); ++i) {
        ASSERT_EQ(static_cast<unsigned char>(heard.bytes[i]), (i * 7) % 256) << i;
    }
}

TEST_F(FtpServerE2ETest, CurlUploadsAfterItsEpsvIsRefused) {
    const std::string file = tess::test::homeFile("curl-upload.bin");
    const std::string body(5000, 'c');
    {
        FILE* out = fopen(file.c_str(), "wb");
        fwrite(body.data(), 1, body.size(), out);
        fclose(out);
    }
    const tess::test::RunResult run = tess::test::runProgram(
        {"curl", "-sS", "--ftp-pasv", "-T", file, "--user", "42-7:" + kPassword,
         "ftp://127.0.0.1:" + std::to_string(port) + "/upload.bin"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(owner.waitFor("end"));
    const Heard heard = owner.heard.get();
    EXPECT_EQ(heard.bytes, body);
    EXPECT_EQ(heard.events.at(1), "stor upload.bin");
}

TEST_F(FtpServerE2ETest, LftpUploadsInPassiveMode) {
    const std::string file = tess::test::homeFile("lftp-upload.bin");
    std::string body;
    for (int i = 0; i < 3000; ++i) {
        body += static_cast<char>((i * 11) % 256);
    }
    {
        FILE* out = fopen(file.c_str(), "wb");
        fwrite(body.data(), 1, body.size(), out);
        fclose(out);
    }
    const tess::test::RunResult run = tess::test::runProgram(
        {"lftp", "-c",
         "set net:max-retries 1; set net:timeout 20; set ftp:ssl-allow no; set ftp:passive-mode yes; "
         "set cmd:fail-exit yes; open -u 42-7," + kPassword + " -p " + std::to_string(port) +
             " 127.0.0.1; put " + file + " -o alarm.mp4; bye"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(owner.waitFor("end"));
    const Heard heard = owner.heard.get();
    EXPECT_EQ(heard.bytes, body);
    EXPECT_EQ(heard.count("stor alarm.mp4"), 1);
    unlink(file.c_str());
}

TEST_F(FtpServerE2ETest, SplitAndPipelinedLinesAreServedInOrder) {
    const int fd = connectControl();
    EXPECT_EQ(readLines(fd, 1), "220 Camera Hub Ftp Server\r\n");
    ASSERT_EQ(send(fd, "us", 2, 0), 2);
    ASSERT_EQ(send(fd, "er 42-7\r\nPASS " , 14, 0), 14);
    const std::string rest = kPassword + "\r\nPASV   \r\nlist\r\n type a\r\nSTOR  two  spaces \r\nSYST\r\n";
    ASSERT_EQ(send(fd, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
    const std::string replies = readLines(fd, 5);
    EXPECT_EQ(replies.substr(0, 45), "331 Password required\r\n230 User logged in\r\n22");
    const size_t open = replies.find("227 Entering Passive Mode(127,0,0,1,");
    ASSERT_NE(open, std::string::npos) << replies;
    EXPECT_NE(replies.find(").\r\n502 Command not implemented\r\n502 Command not implemented\r\n"), std::string::npos)
        << replies;
    // The STOR waits for its data connection, and the SYST behind it too.
    int high = 0, low = 0;
    ASSERT_EQ(sscanf(replies.c_str() + open, "227 Entering Passive Mode(127,0,0,1,%d,%d)", &high, &low), 2);
    const int data = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(high * 256 + low));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(data, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(readLines(fd, 2), "125 Data connection already open; transfer starting.\r\n215 UNIX \r\n");
    ASSERT_TRUE(owner.waitFor("stor two  spaces "));
    close(data);
    EXPECT_EQ(readLines(fd, 1), "226 Closing data connection\r\n");
    close(fd);
    ASSERT_TRUE(owner.waitFor("close"));
}

TEST_F(FtpServerE2ETest, LoginsAreCheckedWholeAndThreeFailuresEndTheSession) {
    struct Case {
        std::string user, password;
    };
    for (const Case& c : {Case{"42-8", kPassword}, Case{"42-7", "wrong"}, Case{"42-7", kPassword + " "}}) {
        const int fd = connectControl();
        readLines(fd, 1);
        const std::string login = "USER " + c.user + "\r\n";
        send(fd, login.data(), login.size(), 0);
        EXPECT_EQ(readLines(fd, 1), "331 Password required\r\n");
        const std::string pass = "PASS " + c.password + "\r\n";
        send(fd, pass.data(), pass.size(), 0);
        EXPECT_EQ(readLines(fd, 1), "530 Not logged in\r\n") << c.user << " " << c.password;
        send(fd, "PASV\r\n", 6, 0);
        EXPECT_EQ(readLines(fd, 1), "530 Not logged in\r\n") << "no passive port before a login";
        close(fd);
    }
    const int fd = connectControl("127.0.0.2"); // an address of its own: 127.0.0.1 failed three times
    readLines(fd, 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        send(fd, "PASS nope\r\n", 11, 0);
        EXPECT_EQ(readLines(fd, 1), "530 Not logged in\r\n");
    }
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the third failure ends the session";
    close(fd);
    EXPECT_EQ(owner.heard.get().count("open 42-7"), 0);
}

TEST_F(FtpServerE2ETest, DataConnectionsFromAnotherAddressAreRefused) {
    const std::string script = R"(
import socket, sys, re
port = int(sys.argv[1])
c = socket.create_connection(('127.0.0.1', port))
f = c.makefile('rb')
def line(): return f.readline().decode()
line()
c.sendall(b'USER 42-7\r\n'); line()
c.sendall(('PASS ' + sys.argv[2] + '\r\n').encode()); line()
c.sendall(b'PASV\r\n'); r = line()
n = [int(x) for x in re.search(r'\(([\d,]+)\)', r).group(1).split(',')]
dport = n[4] * 256 + n[5]
other = socket.create_connection(('127.0.0.1', dport), source_address=('127.0.0.2', 0))
other.settimeout(20)
print('other', other.recv(1) == b'')
d = socket.create_connection(('127.0.0.1', dport))
c.sendall(b'STOR a.mp4\r\n'); print(line().strip())
d.sendall(b'own bytes'); d.close()
print(line().strip())
)";
    const tess::test::RunResult run = tess::test::runPython(script, {std::to_string(port), kPassword});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "other True\n125 Data connection already open; transfer starting.\n226 Closing data connection\n");
    ASSERT_TRUE(owner.waitFor("end"));
    EXPECT_EQ(owner.heard.get().bytes, "own bytes");
}

// Replies a stranger's or a careless client's lines get: nothing before a
// login but the login itself, no STOR without a data connection, and no
// control character echoed.
TEST_F(FtpServerE2ETest, RepliesBeforeLoginAndWithoutDataConnection) {
    struct Case {
        bool login;
        std::string line, reply;
    };
    const std::vector<Case> cases = {
        {false, "CWD /tmp", "530 Not logged in\r\n"},
        {false, "MKD x", "530 Not logged in\r\n"},
        {false, "STOR a.mp4", "530 Not logged in\r\n"},
        {false, "TYPE A\rB\x1b[2J\x7f", "200 Type set to AB[2J\r\n"},
        {true, "CWD cache", "250 CWD command sucessful\r\n"},
        {true, "STOR a.mp4", "425 Can't open data connection\r\n"},
    };
    for (const Case& c : cases) {
        const int fd = connectControl();
        readLines(fd, 1);
        if (c.login) {
            const std::string login = "USER 42-7\r\nPASS " + kPassword + "\r\n";
            send(fd, login.data(), login.size(), 0);
            EXPECT_EQ(readLines(fd, 2), "331 Password required\r\n230 User logged in\r\n");
        }
        const std::string line = c.line + "\r\n";
        send(fd, line.data(), line.size(), 0);
        EXPECT_EQ(readLines(fd, 1), c.reply) << c.line;
        close(fd);
    }
    const Heard heard = owner.heard.get();
    EXPECT_EQ(std::count_if(heard.events.begin(), heard.events.end(),
                            [](const std::string& e) { return e.rfind("stor", 0) == 0; }),
              0);
}

// Clients that send their data at once: right after the STOR, before it
// with the data connection already closed, or in pieces around it; every
// byte reaches the owner, 125 comes before 226, and nothing is sent back
// on the data connection.
TEST_F(FtpServerE2ETest, EagerUploadsReachTheOwnerWholeAndOnlyStoredOnesGet226) {
    std::vector<std::string> steps;
    std::string expected;
    std::string allBytes;
    struct Order {
        const char* name;
        std::vector<size_t> sizes;
    };
    // Sent before the STOR: up to what the system's buffers hold, the
    // client does not wait for the put; "around" sends more than the
    // receiver keeps before the put starts.
    const Order orders[] = {{"after", {1, 25 * 1024, 1100 * 1024}},
                            {"before", {1, 25 * 1024}},
                            {"around", {1, 25 * 1024, 1100 * 1024, 2200 * 1024}}};
    for (int round = 0; round < 4; ++round) {
        for (const Order& order : orders) {
            for (size_t size : order.sizes) {
                steps.push_back(std::string(order.name) + ":" + std::to_string(size));
                allBytes += hub::test::eagerUploadBytes(size);
                expected += "125 226 nothing-back\n";
            }
        }
    }
    const tess::test::RunResult run = hub::test::runEagerUploads(port, "42-7", kPassword, steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, expected + "quit 221\n");
    ASSERT_TRUE(owner.waitFor("close"));
    const Heard heard = owner.heard.get();
    EXPECT_EQ(heard.count("end"), static_cast<long>(steps.size()));
    EXPECT_EQ(heard.count("error"), 0);
    EXPECT_EQ(heard.bytes.size(), allBytes.size());
    EXPECT_TRUE(heard.bytes == allBytes) << "every upload whole and in order";
}

// An owner that cannot store: 451, never 226.
TEST_F(FtpServerE2ETest, AnOwnerThatCannotStoreGets451AndNever226) {
    const std::string script = R"(
import re, socket, sys
port, password, order = int(sys.argv[1]), sys.argv[2], sys.argv[3]
c = socket.create_connection(('127.0.0.1', port), timeout=30)
f = c.makefile('rb')
def code(): return f.readline().decode()[:3]
code()
c.sendall(('USER 42-7\r\nPASS ' + password + '\r\n').encode()); code(); code()
c.sendall(b'PASV\r\n')
n = [int(x) for x in re.search(r'\(([\d,]+)\)', f.readline().decode()).group(1).split(',')]
d = socket.create_connection(('127.0.0.1', n[4] * 256 + n[5]), timeout=30)
if order == 'before':
    d.sendall(b'x' * 300000)
    d.shutdown(socket.SHUT_WR)
c.sendall(b'STOR clip.mp4\r\n')
replies = [code()]
try:
    while order != 'before':
        d.sendall(b'x' * 65536) # until the receiver ends the connection
except OSError:
    pass
if replies[0] == '125':
    replies.append(code())
c.sendall(b'SYST\r\n'); replies.append(code())
print(' '.join(replies))
)";
    struct Case {
        const char* name;
        bool opens;
        size_t storable;
        const char* order;
        std::string replies;
        const char* ownerHears;
    };
    const Case cases[] = {
        {"the file cannot be made", false, SIZE_MAX, "after", "451 215\n", ""},
        {"a write fails midway", true, 100000, "after", "125 451 215\n", "error"},
        {"a write of the early bytes fails", true, 100000, "before", "125 451 215\n", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.heard.change([&](Heard& h) {
            h.events.clear();
            h.bytes.clear();
            h.opens = c.opens;
            h.storable = c.storable;
        });
        const tess::test::RunResult run = tess::test::runPython(script, {std::to_string(port), kPassword, c.order});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, c.replies);
        ASSERT_TRUE(owner.waitFor("close"));
        const Heard heard = owner.heard.get();
        EXPECT_EQ(heard.count("end"), 0);
        if (*c.ownerHears) {
            EXPECT_EQ(heard.count(c.ownerHears), 1);
        }
        EXPECT_LE(heard.bytes.size(), c.storable);
    }
}


// Each PASV replaces the session's earlier passive port; the session's end
// closes the last one. The system may give a freed number to a later PASV. Which ports the server still listens on is read from
// the sockets it holds (a connection to a closed port may reach another
// program's listener that took the number since, or connect to itself).
TEST_F(FtpServerE2ETest, PassivePortsAreReplacedAndClosedWithTheSession) {
    const std::set<std::string> before = tess::test::openDescriptorSet();
    const std::string script = R"(
import ftplib, os, socket, sys, re
def listening(pid):
    held = set()
    for fd in os.listdir('/proc/%s/fd' % pid):
        try:
            target = os.readlink('/proc/%s/fd/%s' % (pid, fd))
        except OSError:
            continue
        if target.startswith('socket:['):
            held.add(target[8:-1])
    ports = set()
    for table in ('/proc/net/tcp', '/proc/net/tcp6'):
        with open(table) as f:
            next(f)
            for line in f:
                fields = line.split()
                if fields[3] == '0A' and fields[9] in held:
                    ports.add(int(fields[1].rsplit(':', 1)[1], 16))
    return ports
ftp = ftplib.FTP()
ftp.connect('127.0.0.1', int(sys.argv[1]))
ftp.login('42-7', sys.argv[2])
ports = []
for batch in range(5):
    ftp.sock.sendall(b'PASV\r\n' * 40)
    for i in range(40):
        n = [int(x) for x in re.search(r'\(([\d,]+)\)', ftp.getresp()).group(1).split(',')]
        ports.append(n[4] * 256 + n[5])
held = listening(sys.argv[3])
# A port freed by an earlier PASV may be handed out again: only the last
# number may still be listened on.
print('earlier closed', not ((set(ports) - {ports[-1]}) & held))
print('last listening', ports[-1] in held)
socket.create_connection(('127.0.0.1', ports[-1]), timeout=5).close()
ftp.close()
)";
    const tess::test::RunResult run =
        tess::test::runPython(script, {std::to_string(port), kPassword, std::to_string(getpid())});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "earlier closed True\nlast listening True\n");
    ASSERT_TRUE(owner.waitFor("close"));
    // The connection made to the last port ends with its client.
    (void)tess::test::waitUntil([&] { return tess::test::descriptorsOpenedSince(before).empty(); });
    EXPECT_EQ(tess::test::descriptorsOpenedSince(before), std::set<std::string>());
}

// An upload past 64 MiB is cut off and its session hears why.
TEST_F(FtpServerE2ETest, UploadPastTheCapGets552) {
    const std::string script = R"(
import socket, sys, re
c = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
f = c.makefile('rb')
def line(): return f.readline().decode().strip()
line()
c.sendall(('USER 42-7\r\nPASS ' + sys.argv[2] + '\r\n').encode()); line(); line()
c.sendall(b'PASV\r\n')
n = [int(x) for x in re.search(r'\(([\d,]+)\)', line()).group(1).split(',')]
d = socket.create_connection(('127.0.0.1', n[4] * 256 + n[5]))
c.sendall(b'STOR big.mp4\r\n'); print(line())
piece = b'x' * (1 << 20)
try:
    for i in range(80):
        d.sendall(piece)
except OSError:
    pass
print(line())
)";
    const tess::test::RunResult run = tess::test::runPython(script, {std::to_string(port), kPassword});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "125 Data connection already open; transfer starting.\n"
                          "552 Requested file action aborted: exceeded storage allocation\n");
    ASSERT_TRUE(owner.waitFor("error"));
    owner.heard.read([](const Heard& h) { // its bytes read in place: up to the cap
        EXPECT_LE(h.bytes.size(), FtpServer::kMaxUploadBytes);
        EXPECT_EQ(h.count("end"), 0);
    });
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// 25 MB of pipelined lines from a client that never reads: the receiver
// ends that session, a new connection is greeted meanwhile within a second,
// and the program does not grow with the flood.
TEST_F(FtpServerE2ETest, PipelinedFloodNeverReadBackLeavesTheReceiverServing) {
    const std::string script = R"(
import socket, sys, threading, time
port = int(sys.argv[1])
bodies = {'noop': b'NOOP\r\n', 'long-type': b'TYPE ' + b'i' * 4000 + b'\r\n', 'no-line-end': b'A' * 65536}
body = bodies[sys.argv[2]]
flood = body * (25_000_000 // len(body))
sent = [0]
stalled = [False]
started = threading.Event()
def run():
    s = socket.create_connection(('127.0.0.1', port))
    s.settimeout(30)
    try:
        view = memoryview(flood)
        while sent[0] < len(flood):
            sent[0] += s.send(view[sent[0]:sent[0] + 262144])
            if sent[0] > 1_000_000:
                started.set()
    except socket.timeout:
        stalled[0] = True
    except OSError:
        pass # the receiver ended the session
    started.set()
t = threading.Thread(target=run, daemon=True)
t.start()
started.wait(30)
t0 = time.monotonic()
c = socket.create_connection(('127.0.0.1', port), timeout=10)
greeting = c.makefile('rb').readline()
took = time.monotonic() - t0
print(greeting.decode().strip(), took < 1.0)
t.join(60)
print('flood ended', not t.is_alive() and not stalled[0])
)";
    for (const char* body : {"noop", "long-type", "no-line-end"}) {
        const long before = residentKiB();
        const tess::test::RunResult run = tess::test::runPython(script, {std::to_string(port), body});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "220 Camera Hub Ftp Server True\nflood ended True\n") << body;
        EXPECT_LT(residentKiB() - before, 64 * 1024) << body; // the flood is 25 MB
    }
}

// Sixteen idle strangers, from one address or from sixteen: one address
// holds three places, all strangers together half of the reactor's, the
// newest taking the place of the oldest; a camera uploads meanwhile.
TEST_F(FtpServerE2ETest, IdleStrangersNeverShutTheReceiverToACamera) {
    const std::string script = R"(
import ftplib, io, socket, sys
port = int(sys.argv[1])
held, codes = [], []
for i in range(16):
    source = '127.0.0.2' if sys.argv[3] == 'one' else '127.0.0.%d' % (10 + i)
    s = socket.create_connection(('127.0.0.1', port), source_address=(source, 0), timeout=10)
    f = s.makefile('rb')
    codes.append(f.readline()[:3].decode())
    if codes[-1] == '220':
        held.append(s)
    else:
        print('then', f.readline() == b'')
print(' '.join(sorted(set(codes))), codes.count('220'))
ftp = ftplib.FTP(source_address=('127.0.0.100', 0))
ftp.connect('127.0.0.1', port, timeout=10)
ftp.login('42-7', sys.argv[2])
print(ftp.storbinary('STOR a.mp4', io.BytesIO(b'alarm' * 1000)))
ftp.quit()
def is_open(s):
    s.setblocking(False)
    try:
        return s.recv(1) != b''
    except BlockingIOError:
        return True
    except OSError:
        return False
print('open', sum(is_open(s) for s in held))
)";
    struct Case {
        const char* sources;
        std::string output;
    };
    std::string refusedThirteen; // each refused with 421, then closed
    for (int i = 0; i < 13; ++i) {
        refusedThirteen += "then True\n";
    }
    for (const Case& c : {Case{"one", refusedThirteen + "220 421 3\n226 Closing data connection\nopen 3\n"},
                          Case{"many", "220 16\n226 Closing data connection\nopen 7\n"}}) {
        const tess::test::RunResult run =
            tess::test::runPython(script, {std::to_string(port), kPassword, c.sources});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, c.output) << c.sources;
    }
    EXPECT_EQ(owner.heard.get().count("end"), 2);
}

// Failed logins count per address across sessions and for all addresses
// together; a window later both are forgotten.
TEST_F(FtpServerE2ETest, FailedLoginsAreCountedPerAddressAndForAllAddresses) {
    tess::Clock::setManual(1700000000000000, 5000000000);
    const std::string script = R"(
import socket, sys
port, password = int(sys.argv[1]), sys.argv[2]
def attempt(source, passwords, then_end):
    s = socket.create_connection(('127.0.0.1', port), source_address=(source, 0), timeout=20)
    f = s.makefile('rb')
    out = [f.readline()[:3].decode()]
    if out[0] == '220':
        for p in passwords:
            s.sendall(b'USER 42-7\r\n')
            f.readline()
            s.sendall(('PASS ' + p + '\r\n').encode())
            out.append(f.readline()[:3].decode())
    if then_end:
        out.append('end' if f.readline() == b'' else 'open')
    s.close()
    print(source, ' '.join(out))
for step in sys.argv[3:]:
    source, passwords, then_end = step.split(':')
    attempt(source, [password if p == 'right' else 'nope' for p in passwords.split(',') if p], then_end == 'end')
)";
    auto run = [&](const std::vector<std::string>& steps) {
        std::vector<std::string> args = {std::to_string(port), kPassword};
        args.insert(args.end(), steps.begin(), steps.end());
        const tess::test::RunResult result = tess::test::runPython(script, args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    };
    EXPECT_EQ(run({"127.0.0.3:wrong,wrong,wrong:end", "127.0.0.3:wrong,wrong:end", "127.0.0.3::end",
                   "127.0.0.4:right:"}),
              "127.0.0.3 220 530 530 530 end\n"
              "127.0.0.3 220 530 530 end\n" // the fifth failure of the address ends its session
              "127.0.0.3 421 end\n"           // and its new sessions are closed at once
              "127.0.0.4 220 230\n");
    std::vector<std::string> strangers;
    std::string refused;
    for (int i = 0; i < FtpServer::kOverallFailures - FtpServer::kAddressFailures; ++i) {
        const std::string source = "127.0.1." + std::to_string(i + 1);
        strangers.push_back(source + ":wrong:");
        refused += source + " 220 530\n";
    }
    strangers.push_back("127.0.0.50:right:end");
    strangers.push_back("127.0.0.4:right:");
    EXPECT_EQ(run(strangers), refused +
                                  "127.0.0.50 220 530 end\n" // all addresses together failed 20 times
                                  "127.0.0.4 220 230\n");   // an address that signed in before
    tess::Clock::advance(601 * 1000000LL);
    EXPECT_EQ(run({"127.0.0.3:right:", "127.0.0.50:right:"}), "127.0.0.3 220 230\n127.0.0.50 220 230\n");
    tess::Clock::useSystem();
}

// All addresses together have spent their failures, and guessing sessions,
// as many at once as the receiver holds strangers but one, take a fresh
// loopback address at every try, each trying every 5 s: a camera at an
// address of its own that never failed nor signed in before, trying every
// 10 s, still gets its check in turn and signs in within two of the
// strangers' intervals, and no guesser does.
TEST_F(FtpServerE2ETest, ACameraAtANewAddressSignsInWhileGuessersChangeAddresses) {
    tess::Clock::setManual(1700000000000000, 5000000000);
    // Sessions side by side, one from each source with its password: the
    // code of each PASS reply (of the greeting when it is refused before).
    // Each session is closed when this returns.
    auto attempts = [&](const std::vector<std::pair<std::string, std::string>>& tries) {
        std::vector<int> fds;
        std::vector<std::string> codes;
        for (const auto& [source, password] : tries) {
            fds.push_back(connectControl(source.c_str()));
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            codes.push_back(readLines(fds[i], 1).substr(0, 3));
            if (codes.back() == "220") {
                const std::string login = "USER 42-7\r\nPASS " + tries[i].second + "\r\n";
                send(fds[i], login.data(), login.size(), MSG_NOSIGNAL);
            }
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (codes[i] == "220") {
                const std::string replies = readLines(fds[i], 2);
                const size_t second = replies.find('\n');
                codes[i] = second == std::string::npos ? "" : replies.substr(second + 1, 3);
            }
            close(fds[i]);
        }
        return codes;
    };
    for (int batch = 0; batch < FtpServer::kOverallFailures / 4; ++batch) {
        std::vector<std::pair<std::string, std::string>> spending;
        for (int n = 0; n < 4; ++n) {
            spending.emplace_back("127.0.4." + std::to_string(batch * 4 + n + 1), "nope");
        }
        ASSERT_EQ(attempts(spending), std::vector<std::string>(4, "530"));
    }
    const size_t sessions = FtpServer::kMaxStrangers - 1;
    constexpr int kStep = 5;
    constexpr int kCameraFirstTry = kStep;
    const int interval = static_cast<int>(FtpServer::kFailureWindowSeconds / FtpServer::kOverallFailures);
    int nextAddress = 0;
    int cameraIn = -1;
    for (int second = kStep; second <= kCameraFirstTry + 4 * interval && cameraIn < 0; second += kStep) {
        tess::Clock::advance(kStep * 1000000);
        std::vector<std::pair<std::string, std::string>> guesses;
        for (size_t s = 0; s < sessions; ++s) {
            const int n = nextAddress++;
            guesses.emplace_back("127.0." + std::to_string(6 + n / 250) + "." + std::to_string(n % 250 + 1), "nope");
        }
        EXPECT_EQ(attempts(guesses), std::vector<std::string>(sessions, "530")) << second;
        if ((second - kCameraFirstTry) % 10 == 0 && attempts({{"127.0.5.100", kPassword}})[0] == "230") {
            cameraIn = second;
        }
    }
    tess::Clock::useSystem();
    ASSERT_GE(cameraIn, 0) << "the camera never signed in";
    EXPECT_LE(cameraIn - kCameraFirstTry, 2 * interval);
    EXPECT_EQ(owner.heard.get().count("open 42-7"), 1);
}

// The engine clock stands still and is stepped past the limits: 10 s to
// sign in, lines before the login not counting, then 60 s idle.
TEST_F(FtpServerE2ETest, IdleSessionsAreEnded) {
    tess::Clock::setManual(1700000000000000, 5000000000);
    const int stranger = connectControl();
    EXPECT_EQ(readLines(stranger, 1), "220 Camera Hub Ftp Server\r\n");
    const int fd = connectControl();
    EXPECT_EQ(readLines(fd, 1), "220 Camera Hub Ftp Server\r\n");
    const std::string login = "USER 42-7\r\nPASS " + kPassword + "\r\n";
    send(fd, login.data(), login.size(), 0);
    EXPECT_EQ(readLines(fd, 2), "331 Password required\r\n230 User logged in\r\n");
    tess::Clock::advance(9 * 1000000);
    send(stranger, "NOOP\r\n", 6, 0);
    EXPECT_EQ(readLines(stranger, 1), "502 Command not implemented\r\n");
    tess::Clock::advance(2 * 1000000);
    char byte;
    EXPECT_EQ(recv(stranger, &byte, 1, 0), 0) << "not signed in after 10 s";
    close(stranger);
    send(fd, "SYST\r\n", 6, 0);
    EXPECT_EQ(readLines(fd, 1), "215 UNIX \r\n");
    tess::Clock::advance(59 * 1000000);
    send(fd, "PWD\r\n", 5, 0);
    EXPECT_EQ(readLines(fd, 1), "257 \"/\" is the current directory\r\n") << "activity restarts the idle time";
    tess::Clock::advance(61 * 1000000);
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    tess::Clock::useSystem();
    close(fd);
    ASSERT_TRUE(owner.waitFor("close"));
}

TEST(FtpCommandLineTest, WordsArgumentsAndUnknownLines) {
    struct Case {
        std::string line;
        int type;
        std::string command, argument;
    };
    const std::vector<Case> cases = {
        {"user 42-7", 24, "USER", "42-7"},          {"User   Mixed Case ", 24, "USER", "Mixed Case "},
        {"PASV   ", 11, "PASV", ""},                {"PASS", 10, "PASS", ""},
        {"STOR   a b.mp4  ", 21, "STOR", "a b.mp4  "}, {" USER x", -1, "", ""},
        {"NOOP", 9, "NOOP", ""},                    {"XYZZY arg", -1, "XYZZY", ""},
        {"TYPE", 23, "TYPE", ""},                   {"", -1, "", ""},
    };
    for (const Case& c : cases) {
        const FtpServer::FtpCommandRequest request = FtpServer::parseCommandLine(c.line);
        EXPECT_EQ(request.type, c.type) << c.line;
        EXPECT_EQ(request.command, c.command) << c.line;
        EXPECT_EQ(request.argument, c.argument) << c.line;
    }
}

} // namespace
