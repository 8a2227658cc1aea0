// The engine's remote debug console: a line-oriented text shell served over
// TCP by a thread of its own.
//
// A client connects with any plain terminal client, receives the prompt
// "> ", types a command name and its arguments and a line end, and gets
// text back followed by a new prompt. Fifteen commands inspect or steer the
// engine (help lists them); every log line can be forwarded to all clients
// ("debugmsg on"). Replies are plain text with no framing.
//
// The Director creates one console in its init and deletes it with itself.
// Nothing in the program makes it listen: then it only holds its command
// table and is offered every log line (tess::log calls Console::log), which
// it drops while forwarding is off.
//
// Listening: listenOnTCP binds 127.0.0.1 unless setBindAddress names
// another numeric IPv4 address (the console has no login); listenOnFileDescriptor
// serves a socket that already listens. Both start the console thread and
// fail (false) while it runs; stop ends it, and a new listen may follow.
//
// Threads: the owner's thread (the main thread) constructs, listens, stops
// and destroys the console. The console thread accepts, reads every client,
// runs every handler and sends every reply and forwarded line; it wakes at
// least every 16 ms. Handlers hand whatever reads or changes engine state to
// the main thread through the Director's scheduler (its main-thread queue):
// those replies arrive after the prompt, when the main thread has run
// them, and not while the Director is paused or stopped. Any thread may
// call log.
#pragma once

#include "engine/base/Ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tess {

class Console : public Ref {
public:
    struct Command {
        std::string commandName; // the word that invokes it; its key in the table
        std::string helpText;    // the line "help" prints
        // Runs on the console thread with the client socket and the argument text.
        std::function<void(int clientSocket, const std::string& arguments)> handler;
    };

    // One command line: at most kLineBufferBytes - 1 bytes; the rest of a
    // longer line is read as a further line.
    static constexpr size_t kLineBufferBytes = 512;
    // How long the console thread waits for a socket before it looks at the
    // stop request and the forwarded lines again.
    static constexpr int kPollIntervalMs = 16;
    static constexpr int kListenBacklog = 50;
    // Log lines waiting for the console thread; the oldest go beyond this.
    static constexpr size_t kMaxPendingDebugMessages = 4096;
    // Where listenOnTCP binds when no address was set.
    static constexpr const char* kDefaultBindAddress = "127.0.0.1";
    static constexpr const char* kPrompt = "> ";

    Console();
    // Stops the console thread first.
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Opens a listening TCP socket on the port and starts the console
    // thread; false (with the reason on standard error, or in the log) when
    // nothing could be bound, the bind address is not numeric IPv4, or the
    // console already runs.
    [[nodiscard]] bool listenOnTCP(int port);
    // Starts the console thread on a socket that already listens; false
    // (and "Console already started. 'stop' it before calling 'listen'
    // again" logged) while it runs. The console closes the socket on stop.
    [[nodiscard]] bool listenOnFileDescriptor(int listenSocket);
    // Ends the console thread and waits for it; nothing when not running.
    void stop();
    [[nodiscard]] bool isRunning() const { return _isRunning.load(); }

    // Inserts the command, replacing one of the same name. Before listening,
    // or from a handler on the console thread.
    void addCommand(const Command& command);
    // The numeric IPv4 address the next listenOnTCP binds ("" for 127.0.0.1).
    void setBindAddress(const std::string& address);

    // Offers one log line (with its line feed) for forwarding; any thread.
    void log(const char* text);

private:
    friend class ConsoleProbe; // feeds a connected socket to the line reader (tests, fuzzing)

    void loop();
    void addClient();
    void removeClient(int clientSocket);
    [[nodiscard]] bool isClient(int clientSocket) const;
    [[nodiscard]] bool parseCommand(int clientSocket);
    // Up to capacity - 1 bytes, a line feed stored and ending the read, a
    // zero byte behind; the count before the line feed, 0 at the end of the
    // stream, -1 on an error.
    ssize_t readline(int clientSocket, char* buffer, size_t capacity);
    // Up to count bytes, stopping after a line feed (the count before it);
    // *more is set when count bytes came without one. 0 at the end of the
    // stream, -1 on an error.
    ssize_t readBytes(int clientSocket, char* buffer, size_t count, bool* more);
    // One byte; 1, 0 at the end of the stream, -1 on an error or when a stop
    // was requested while waiting.
    ssize_t receiveByte(int clientSocket, char* byte);
    void sendPendingDebugMessages();

    // --- the command handlers (console thread) ---
    void commandDebugMessage(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);
    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandTouchTap(int fd, const std::vector<std::string>& words);
    void commandTouchSwipe(int fd, const std::vector<std::string>& words);
    // Queues the function on the main thread with its own copy of the
    // client socket (closed after the function ran), so a client that left
    // meanwhile can never make it write into a reused descriptor. It is
    // queued once the command's line is answered (its prompt sent), so the
    // report always follows that prompt.
    void performWithClient(int fd, const std::function<void(int taskSocket)>& function);
    void performInMainThread(const std::function<void()>& function);
    // Queues the reports of the command just answered.
    void queueReports();

    int _listenSocket = -1;
    std::vector<int> _clientSockets; // console thread, in order of acceptance
    std::thread _consoleThread;
    std::vector<int> _watchedSockets; // console thread: the listening socket and every client
    std::vector<std::function<void()>> _reports; // console thread: main-thread reports of the current line
    std::atomic<bool> _isRunning{false};
    std::atomic<bool> _stopRequested{false};
    std::map<std::string, Command> _commandTable;
    std::atomic<bool> _forwardDebugMessages{false};
    std::mutex _debugMessagesMutex;
    std::deque<std::string> _pendingDebugMessages; // _debugMessagesMutex
    bool _droppingDebugMessages = false;           // _debugMessagesMutex
    // Written on the console thread, read by the main-thread touch tasks.
    std::atomic<intptr_t> _simulatedTouchId{0};
    std::string _bindAddressText; // owner's thread
};

} // namespace tess
