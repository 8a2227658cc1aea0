/*
 * Runs a poll loop on a thread of its own that accepts clients, reads command lines and calls the
 * handler found by name in the command table. loop takes one line per readable client through
 * parseCommand, then lets queueReports pass on the main-thread work that the handler left behind.
 * The socket lists belong to that thread and have no lock; the mutex guards the queue that log
 * fills and sendPendingDebugMessages empties. listenOnFileDescriptor starts the thread, and stop
 * asks it to end and joins it.
 */
#include "engine/base/Console.h"

#include "engine/base/ConsoleCommands.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace tess {

namespace console {

void sendPrompt(int fd) {
    sendBytes(fd, Console::kPrompt, std::strlen(Console::kPrompt));
}

ssize_t sendBytes(int fd, const void* bytes, size_t length) {
    // A client that went away must not end the program with SIGPIPE.
    return ::send(fd, bytes, length, MSG_NOSIGNAL);
}

// The terminating zero goes out as well: "Unknown error!\n" has 15 characters and takes 16 bytes
// on the wire.
void sendTextWithZero(int fd, const char* text) {
    sendBytes(fd, text, std::strlen(text) + 1);
}

ssize_t mydprintf(int fd, const char* format, ...) {
    char buffer[kReplyBufferBytes];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) {
        return -1;
    }
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer. The
    // cap sends what was really stored, without the final zero, so a longer reply is cut.
    const size_t length = std::min(static_cast<size_t>(written), sizeof buffer - 1);
    return sendBytes(fd, buffer, length);
}

// Appends to whatever the vector already holds. Empty text adds no field, two delimiters in a row
// add an empty one, and a delimiter at the very end adds none: "a  b " split at spaces gives "a",
// "" and "b".
std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& fields) {
    std::stringstream stream(text);
    std::string field;
    while (std::getline(stream, field, delimiter)) {
        fields.push_back(field);
    }
    return fields;
}

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    split(text, delimiter, fields);
    return fields;
}

std::string& ltrim(std::string& text) {
    // The lambda takes an unsigned char because isspace is undefined for negative values other
    // than EOF, which a byte above 127 becomes in a signed char.
    text.erase(text.begin(), std::find_if(text.begin(), text.end(),
                                          [](unsigned char c) { return !std::isspace(c); }));
    return text;
}

std::string& rtrim(std::string& text) {
    // base() points just behind the last character that is not white space, so "on\r" becomes
    // "on". If there is no such character it equals begin() and the whole text is erased.
    text.erase(std::find_if(text.rbegin(), text.rend(), [](unsigned char c) { return !std::isspace(c); }).base(),
               text.end());
    return text;
}

std::string& trim(std::string& text) {
    return ltrim(rtrim(text));
}

// True only when the whole text is one number. Reading must succeed and also reach the end, so
// "1.5" passes while "1.5x" and "" fail; noskipws makes a leading space fail too.
bool isFloat(std::string text) {
    std::istringstream stream(text);
    float value;
    stream >> std::noskipws >> value;
    return stream.eof() && !stream.fail();
}

} // namespace console

namespace {

using console::sendBytes;
using console::sendPrompt;
using console::sendTextWithZero;

constexpr size_t kCommandWordBytes = 6; // "upload" is read before the rest of a line
constexpr const char* kUploadWord = "upload";
constexpr const char* kUnknownCommandReply = "Unknown command. Type 'help' for options\n";
constexpr const char* kUploadInvalidArgsReply = "upload: invalid args! Type 'help' for options\n";
constexpr const char* kUnknownErrorReply = "Unknown error!\n";
constexpr const char* kAlreadyStarted = "Console already started. 'stop' it before calling 'listen' again";
constexpr const char* kPollError = "Abnormal error in select()\n";
constexpr const char* kDroppingDebugMessages = "Console: too many log lines waiting for the clients; dropping the oldest";

void closeClientSocket(int fd) {
    // Ends the connection for every copy of the descriptor (main-thread
    // tasks still holding one only see their sends fail).
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void eraseValue(std::vector<int>& values, int value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

} // namespace

Console::Console() {
    using namespace std::placeholders;
    const struct {
        const char* name;
        const char* help;
        void (Console::*handler)(int, const std::string&);
    } table[] = {
        {"allocator", "Display allocator diagnostics for all allocators", &Console::commandAllocator},
        {"config", "Print the Configuration object", &Console::commandConfig},
        {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
         &Console::commandDebugMessage},
        {"director", "director commands, type -h or [director help] to list supported directives",
         &Console::commandDirector},
        {"exit", "Close connection to the console", &Console::commandExit},
        {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", &Console::commandFileUtils},
        {"fps", "Turn on / off the FPS. Args: [on | off] ", &Console::commandFps},
        {"help", "Print this message", &Console::commandHelp},
        {"projection", "Change or print the current projection. Args: [2d | 3d]", &Console::commandProjection},
        {"resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
         &Console::commandResolution},
        {"scenegraph", "Print the scene graph", &Console::commandSceneGraph},
        {"texture", "Flush or print the TextureCache info. Args: [flush | ] ", &Console::commandTextures},
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
         &Console::commandTouch},
        {"upload", "upload file. Args: [filename base64_encoded_data]", nullptr},
        {"version", "print version string ", &Console::commandVersion},
    };
    // A null handler marks the upload row, whose handler has a different signature. Its entry also
    // gives help a line to print.
    for (const auto& row : table) {
        Command command;
        command.commandName = row.name;
        command.helpText = row.help;
        if (row.handler) {
            command.handler = std::bind(row.handler, this, _1, _2);
        } else {
            // The line reader calls it with the socket alone (its data
            // follows on the same line).
            command.handler = [this](int fd, const std::string&) { commandUpload(fd); };
        }
        _commandTable[command.commandName] = command;
    }
}

Console::~Console() {
    stop();
}

// ---- listening ----

bool Console::listenOnTCP(int port) {
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);

    // No login guards the console: unless told otherwise it serves this
    // machine only.
    const std::string bindAddress = _bindAddressText.empty() ? kDefaultBindAddress : _bindAddressText;
    in_addr bindInAddr{};
    if (inet_pton(AF_INET, bindAddress.c_str(), &bindInAddr) != 1) {
        std::fprintf(stderr, "Console: the bind address '%s' is not a numeric IPv4 address\n", bindAddress.c_str());
        return false;
    }

    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* resolved = nullptr;
    const int resolveError = getaddrinfo(nullptr, portText, &hints, &resolved);
    if (resolveError != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s", portText, gai_strerror(resolveError));
        return false;
    }

    int listenSocket = -1;
    addrinfo* bound = nullptr;
    for (addrinfo* candidate = resolved; candidate; candidate = candidate->ai_next) {
        listenSocket = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
        if (listenSocket < 0) {
            continue;
        }
        const int reuse = 1;
        // Lets the port be bound again while connections of an earlier run still linger in
        // TIME_WAIT.
        setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        // With AI_PASSIVE and no host name the resolver returns the wildcard address, so the
        // chosen address has to be written over it before bind. The cast holds because the hints
        // ask for AF_INET alone.
        reinterpret_cast<sockaddr_in*>(candidate->ai_addr)->sin_addr = bindInAddr;
        if (::bind(listenSocket, candidate->ai_addr, candidate->ai_addrlen) == 0) {
            bound = candidate;
            break;
        }
        ::close(listenSocket);
        listenSocket = -1;
    }
    if (!bound) {
        std::perror("net_listen:");
        freeaddrinfo(resolved);
        return false;
    }
    if (::listen(listenSocket, kListenBacklog) != 0) {
        std::perror("net_listen:");
        ::close(listenSocket);
        freeaddrinfo(resolved);
        return false;
    }

    // bound points into the resolved list, so the list is freed only after this address has been
    // printed.
    char addressText[INET_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in*>(bound->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, addressText, sizeof addressText)) {
        tess::log("Console: listening on  %s : %d", addressText, port);
    } else {
        std::perror("inet_ntop");
    }
    freeaddrinfo(resolved);

    // The socket changes hands only on success, when loop closes it at its end. After a refusal it
    // still belongs to this method.
    if (!listenOnFileDescriptor(listenSocket)) {
        ::close(listenSocket);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int listenSocket) {
    if (_isRunning.load()) {
        tess::log("%s", kAlreadyStarted);
        return false;
    }
    // A thread that has finished stays joinable until it is joined, and assigning a new thread
    // over a joinable one would terminate the program.
    if (_consoleThread.joinable()) {
        _consoleThread.join();
    }
    _listenSocket = listenSocket;
    _stopRequested.store(false);
    // Set here and not only in loop: a stop that comes before the new thread has run must already
    // see it, or it would skip the request and wait in join for a loop that nobody told to end.
    _isRunning.store(true);
    _consoleThread = std::thread(&Console::loop, this);
    return true;
}

// The loop looks at the request after each poll, so an idle console ends within about one
// interval, while a handler that is running finishes first. It must not be called from a handler,
// since the thread would then join itself.
void Console::stop() {
    if (_isRunning.load()) {
        _stopRequested.store(true);
    }
    if (_consoleThread.joinable()) {
        _consoleThread.join();
    }
}

void Console::addCommand(const Command& command) {
    _commandTable[command.commandName] = command;
}

void Console::setBindAddress(const std::string& address) {
    _bindAddressText = address;
}

// ---- the console thread ----

void Console::loop() {
    _isRunning.store(true);
    _watchedSockets.clear();
    // The listening socket stays at index 0, because clients are appended behind it and
    // removeClient takes out clients only. The test of polled[0] below depends on that.
    _watchedSockets.push_back(_listenSocket);

    std::vector<pollfd> polled;
    std::vector<int> toRemove;
    while (!_stopRequested.load()) {
        polled.clear();
        for (int fd : _watchedSockets) {
            polled.push_back(pollfd{fd, POLLIN, 0});
        }
        int readable = ::poll(polled.data(), polled.size(), kPollIntervalMs);
        if (readable < 0) {
            if (errno != EINTR) {
                log(kPollError);
            }
            continue;
        }
        if (readable > 0) {
            if (polled[0].revents != 0) {
                addClient();
                // poll counted the listening socket too; if it was the only ready one, there is no
                // client to read.
                if (--readable == 0) {
                    continue;
                }
            }
            toRemove.clear();
            // polled is a snapshot from before the wait. The client just accepted is not in it and
            // is read in a later pass, and the socket lists may change while this loop walks it.
            for (size_t i = 1; i < polled.size() && readable > 0; ++i) {
                if (polled[i].revents == 0) {
                    continue;
                }
                --readable;
                const int fd = polled[i].fd;
                // A handler ("exit") may have removed this client already.
                if (!isClient(fd)) {
                    continue;
                }
                int pending = 0;
                if (ioctl(fd, FIONREAD, &pending) != 0 || pending <= 0) {
                    // Readable with nothing to read: the peer has closed.
                    removeClient(fd);
                    continue;
                }
                // Takes one line at most. Further lines stay in the socket and make the next poll
                // return at once, so clients that send many lines take turns.
                const bool keep = parseCommand(fd);
                queueReports(); // after the line's prompt went out
                if (!keep) {
                    toRemove.push_back(fd);
                }
            }
            for (int fd : toRemove) {
                if (isClient(fd)) {
                    removeClient(fd);
                }
            }
        }
        sendPendingDebugMessages();
    }

    for (int fd : _clientSockets) {
        closeClientSocket(fd);
    }
    _clientSockets.clear();
    _watchedSockets.clear();
    if (_listenSocket >= 0) {
        ::close(_listenSocket);
        _listenSocket = -1;
    }
    // Cleared last, so a new listen is refused until every socket of this run is closed.
    _isRunning.store(false);
}

void Console::sendPendingDebugMessages() {
    // Only tries the lock: if another thread is adding a line, the queue simply waits for a later
    // pass.
    std::unique_lock<std::mutex> lock(_debugMessagesMutex, std::try_to_lock);
    if (!lock.owns_lock() || _pendingDebugMessages.empty()) {
        return;
    }
    for (const std::string& text : _pendingDebugMessages) {
        // With no client connected nothing is sent, yet the queue is still emptied below, so a
        // client that connects later does not get old lines.
        for (int fd : _clientSockets) {
            sendBytes(fd, text.data(), text.size());
        }
    }
    _pendingDebugMessages.clear();
    // The backlog is gone, so the next overflow is announced again.
    _droppingDebugMessages = false;
}

void Console::addClient() {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    const int fd = ::accept4(_listenSocket, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    _watchedSockets.push_back(fd);
    _clientSockets.push_back(fd);
    sendPrompt(fd);
}

void Console::removeClient(int clientSocket) {
    // The lists forget the number before the close, because the system may give the same number to
    // the next accepted client.
    eraseValue(_watchedSockets, clientSocket);
    eraseValue(_clientSockets, clientSocket);
    closeClientSocket(clientSocket);
}

bool Console::isClient(int clientSocket) const {
    return std::find(_clientSockets.begin(), _clientSockets.end(), clientSocket) != _clientSockets.end();
}

// ---- reading lines ----

ssize_t Console::receiveByte(int clientSocket, char* byte) {
    for (;;) {
        // A client that stops in the middle of a line holds the thread only
        // until a stop is requested.
        pollfd wait{clientSocket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kPollIntervalMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            if (_stopRequested.load()) {
                return -1;
            }
            continue;
        }
        if (ready < 0) {
            return -1;
        }
        // Reads one byte at a time so that nothing behind the line feed is taken. The following
        // line, or the data of an upload, is still in the socket for whichever method reads next.
        const ssize_t received = ::recv(clientSocket, byte, 1, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        return received;
    }
}

// With a count of 6, "help\n" returns 4 and leaves *more false, while "config" returns 6 and sets
// it. An empty line returns 0 just as the end of the stream does, so callers cannot tell the two
// apart here.
ssize_t Console::readBytes(int clientSocket, char* buffer, size_t count, bool* more) {
    *more = false;
    for (size_t stored = 0; stored < count;) {
        char byte = 0;
        const ssize_t received = receiveByte(clientSocket, &byte);
        if (received <= 0) {
            return received;
        }
        buffer[stored] = byte;
        // The line feed is stored and consumed but not counted.
        if (byte == '\n') {
            return static_cast<ssize_t>(stored);
        }
        ++stored;
    }
    *more = true;
    return static_cast<ssize_t>(count);
}

ssize_t Console::readline(int clientSocket, char* buffer, size_t capacity) {
    if (capacity == 0) {
        return -1;
    }
    size_t stored = 0;
    ssize_t result = 0;
    for (;;) {
        // Keeps the last place for the zero byte. A line that fills the buffer ends here without
        // its line feed.
        if (stored + 1 >= capacity) {
            result = static_cast<ssize_t>(stored);
            break;
        }
        char byte = 0;
        const ssize_t received = receiveByte(clientSocket, &byte);
        if (received < 0) {
            buffer[stored] = '\0';
            return -1;
        }
        if (received == 0) {
            result = 0;
            break;
        }
        buffer[stored] = byte;
        if (byte == '\n') {
            result = static_cast<ssize_t>(stored);
            ++stored;
            break;
        }
        ++stored;
    }
    buffer[stored] = '\0';
    return result;
}

bool Console::parseCommand(int clientSocket) {
    char line[kLineBufferBytes] = {};
    bool more = false;
    // The first six bytes are read alone because upload data may be far longer than the line
    // buffer and has to be taken straight from the socket. A shorter line such as "fps\n" is
    // complete after this read.
    const ssize_t firstBytes = readBytes(clientSocket, line, kCommandWordBytes, &more);
    if (firstBytes < 0) {
        return false;
    }

    if (more && std::memcmp(line, kUploadWord, kCommandWordBytes) == 0) {
        char next = 0;
        if (receiveByte(clientSocket, &next) == 1 && next == ' ') {
            commandUpload(clientSocket);
        } else {
            sendTextWithZero(clientSocket, kUploadInvalidArgsReply);
        }
        if (isClient(clientSocket)) {
            sendPrompt(clientSocket);
        }
        return true;
    }

    size_t length = static_cast<size_t>(firstBytes);
    if (more) {
        if (readline(clientSocket, line + kCommandWordBytes, kLineBufferBytes - kCommandWordBytes) < 0) {
            sendPrompt(clientSocket);
            sendTextWithZero(clientSocket, kUnknownErrorReply);
            return false;
        }
        // The text ends at the line feed, or where the stored bytes end.
        const char* rest = line + kCommandWordBytes;
        // The length comes from the bytes and not from readline's result, which is 0 for an empty
        // rest and for the end of the stream alike. For "version\n" the first read takes "versio"
        // and the rest is "n\n", so the length is 6 + 1 = 7; for "config\n" it is 6 + 0. strlen is
        // bounded because readline puts a zero byte behind what it stored.
        const void* lineFeed = std::memchr(rest, '\n', kLineBufferBytes - kCommandWordBytes);
        const size_t restLength = lineFeed ? static_cast<const char*>(lineFeed) - rest : std::strlen(rest);
        length = kCommandWordBytes + restLength;
    }
    const std::string text(line, length);

    std::vector<std::string> fields = console::split(text, ' ');
    if (fields.empty()) {
        sendTextWithZero(clientSocket, kUnknownCommandReply);
        sendPrompt(clientSocket);
        return true;
    }

    // Terminal clients may end lines with "\r\n". Trimming each word removes the carriage return,
    // so "fps on\r" finds fps and passes "on".
    std::string name = fields[0];
    console::trim(name);
    const auto found = _commandTable.find(name);
    if (found != _commandTable.end()) {
        std::string arguments;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (i > 1) {
                arguments += ' ';
            }
            arguments += console::trim(fields[i]);
        }
        // A copy, because a handler may call addCommand and replace its own table entry while it
        // is running.
        const Command command = found->second;
        if (command.handler) {
            command.handler(clientSocket, arguments);
        }
    } else if (text != "\r") {
        // A bare line end from a terminal client gets only the prompt.
        sendTextWithZero(clientSocket, kUnknownCommandReply);
    }

    // "exit" closed this client: nothing more goes to it.
    if (isClient(clientSocket)) {
        sendPrompt(clientSocket);
    }
    return true;
}

// ---- forwarding log lines ----

void Console::log(const char* text) {
    // Leaves before the lock is taken, so logging costs one atomic read while forwarding is off.
    if (!_forwardDebugMessages.load() || text == nullptr) {
        return;
    }
    bool startedDropping = false;
    {
        std::lock_guard<std::mutex> lock(_debugMessagesMutex);
        // A full queue gives up its oldest line for the new one, so the size stays at the limit.
        // The flag lets only the first drop of a backlog be announced.
        if (_pendingDebugMessages.size() >= kMaxPendingDebugMessages) {
            _pendingDebugMessages.pop_front();
            if (!_droppingDebugMessages) {
                _droppingDebugMessages = true;
                startedDropping = true;
            }
        }
        _pendingDebugMessages.emplace_back(text);
    }
    // Announced after the mutex is released, because tess::log comes back into this method and
    // would lock the same mutex again. The flag is already set by then, so the nested call drops
    // one more old line for the announcement and does not announce again.
    if (startedDropping) {
        tess::log("%s", kDroppingDebugMessages);
    }
}

} // namespace tess
