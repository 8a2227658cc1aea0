// Reaches into the debug console for its tests and its fuzz target: the
// lines waiting for the clients, and the line reader fed straight from a
// connected socket (a socket pair), as the console thread would feed it.
#pragma once

#include "engine/base/Console.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace tess {

class ConsoleProbe {
public:
    static std::vector<std::string> pendingDebugMessages(Console& console) {
        std::lock_guard<std::mutex> lock(console._debugMessagesMutex);
        return {console._pendingDebugMessages.begin(), console._pendingDebugMessages.end()};
    }

    // Reads and runs lines from the socket while bytes are waiting, on this
    // thread, until the reader or a handler drops the client. The console
    // must not be listening. True when the client is still connected (then
    // it is forgotten again; the caller closes the socket); false when the
    // console closed it ("exit", a failed read).
    static bool serveWaitingLines(Console& console, int clientSocket) {
        console._clientSockets.push_back(clientSocket);
        console._watchedSockets.push_back(clientSocket);
        for (;;) {
            int pending = 0;
            if (ioctl(clientSocket, FIONREAD, &pending) != 0 || pending <= 0) {
                break;
            }
            if (!console.parseCommand(clientSocket)) {
                console.removeClient(clientSocket);
                return false;
            }
            if (!console.isClient(clientSocket)) {
                return false;
            }
        }
        forget(console._clientSockets, clientSocket);
        forget(console._watchedSockets, clientSocket);
        return true;
    }

private:
    static void forget(std::vector<int>& sockets, int socket) {
        sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
    }
};

} // namespace tess
