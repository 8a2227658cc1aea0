// The way the result of a browser sign-in comes back to the running
// program: the browser's hand-back starts the program a second time with
// the text "type=...&uuid=..." (or an address ending in "?type=...&uuid=...")
// as its argument; that second program forwards the text over a per-user
// local socket in $XDG_RUNTIME_DIR to the running one and exits.
//
// The running program listens only while a social sign-in page waits for
// the hand-back (start on opening the browser, stop on leaving). Only a
// peer of this user (SO_PEERCRED) is heard, and the forwarding side checks
// the listener the same way. A text is taken only whole: printable ASCII,
// at most kMaxText bytes, with a "type" or "uuid" piece.
//
// Threads: start, stop and poll on the main thread; poll never blocks (a
// client that sends nothing is dropped after kClientTimeout). forward may
// run on any thread and waits at most kForwardTimeoutMs.
#pragma once

#include <cstdint>
#include <string>

namespace signin {

class OauthHandBack {
public:
    static constexpr size_t kMaxText = 2048;             // bytes
    static constexpr int64_t kClientTimeoutMicros = 2000000;
    static constexpr int kForwardTimeoutMs = 2000;
    static constexpr int kBacklog = 4;
    static constexpr const char* kSocketName = "tessaview-signin.sock";

    OauthHandBack() = default;
    ~OauthHandBack();
    OauthHandBack(const OauthHandBack&) = delete;
    OauthHandBack& operator=(const OauthHandBack&) = delete;

    // $XDG_RUNTIME_DIR/kSocketName; "" when the variable is unset or not an
    // absolute path, or the directory is not this user's alone (mode 0700).
    static std::string socketPath();

    // Listens; true when listening (also when it already was). A socket file
    // left by a program that has gone is replaced; one that answers is not.
    [[nodiscard]] bool start();
    // Stops listening and removes the socket file it made.
    void stop();
    [[nodiscard]] bool isListening() const { return m_listenFd >= 0; }

    // Accepts and reads without blocking; true with the text once a client
    // has sent a whole, valid text and closed its end.
    [[nodiscard]] bool poll(std::string* text);

    // The second program's side: hands the text to the listening program.
    // False when the text is not a hand-back text or nobody of this user
    // listens.
    [[nodiscard]] static bool forward(const std::string& text);

    // The hand-back pairs of a command-line argument ("" when it is none):
    // the text itself, or what follows the first "?" of an address.
    static std::string handBackText(const std::string& argument);

private:
    void dropClient();

    int m_listenFd = -1;
    int m_clientFd = -1;
    int64_t m_clientSince = 0;
    std::string m_buffer;
    std::string m_path;
};

} // namespace signin
