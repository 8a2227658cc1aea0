// A bare client of the fake back end for tests: one TCP connection on
// loopback that signs in with a plain login frame and then sends and reads
// server frames through the fake's own codec (FakeWire.h), so that tests
// can play several signed-in peers at once without the client's link.
#pragma once

#include "tests/support/fakeserver/FakeWire.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace fakeserver {

class FakeWireClient {
public:
    // The account key the client signs in with (16 bytes).
    explicit FakeWireClient(std::string aesKey);
    ~FakeWireClient();
    FakeWireClient(const FakeWireClient&) = delete;
    FakeWireClient& operator=(const FakeWireClient&) = delete;

    bool connectTo(uint16_t port);
    void close();
    // The password sign-in (17) in the given mode from the address id
    // `source`, which the client's later frames carry too; true when the
    // reply's "status" is 1 within the deadline.
    bool signIn(uint32_t source, const std::string& email, const std::string& password, int mode,
                std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Sends the frame with this client's source id and sequence.
    bool send(WireFrame frame);
    // The next frame from the server within the deadline; false on none
    // (time-out, a closed connection or broken framing).
    bool next(WireFrame& out, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Like next, but passes over frames that are not of this command.
    bool nextOf(uint8_t cmd, WireFrame& out, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    uint32_t source() const { return sourceId; }
    // The payload of the last sign-in reply (empty before one came).
    const std::string& signInReply() const { return lastSignIn; }

private:
    int fd = -1;
    std::string key;
    uint32_t sourceId = 0;
    uint32_t sequence = 1;
    std::string lastSignIn;
    WireReader reader;
    ServerKey unused; // the reader's RSA key: the server sends no RSA frames
};

} // namespace fakeserver
