// The python3 ONVIF camera (tests/support/onvif/onvif_camera.py) on a free
// loopback port, and what it recorded of each request.
#pragma once

#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace onviftest {

struct Request {
    int number = 0;
    std::string path;
    std::string action;
    std::string auth;   // none, basic or digest
    std::string wsse;   // none, ok or bad
    std::string nonce;  // the raw nonce text of the token, "-" without one
    std::string digest; // the token's password digest, "-" without one
    std::string type;   // the Content-Type header, blanks removed
    int status = 0;
    std::string body;
};

class OnvifCamera {
public:
    // Starts the camera with its options (see the script); false when it
    // did not come up.
    [[nodiscard]] bool start(const std::vector<std::string>& options) {
        static int started = 0;
        // Under the test's private home.
        const char* home = getenv("HOME");
        recordFolder = std::string(home ? home : "/tmp") + "/onvif-camera-" + std::to_string(++started);
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         tess::test::sourceRoot() + "/tests/support/onvif/onvif_camera.py",
                                         "--record", recordFolder};
        argv.insert(argv.end(), options.begin(), options.end());
        if (!camera.start(argv, tess::test::artifactPath("onvif-camera.log")) || !camera.waitFor("listening on")) {
            return false;
        }
        const std::string output = camera.output();
        const size_t colon = output.find(':', output.find("listening on 127.0.0.1"));
        port = output.substr(colon + 1, output.find('\n', colon) - colon - 1);
        return !port.empty();
    }
    ~OnvifCamera() {
        camera.stop();
        tess::test::removeTree(recordFolder);
    }

    std::vector<Request> requests() const {
        std::vector<Request> found;
        std::istringstream lines(camera.output());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("request ", 0) != 0) {
                continue;
            }
            std::istringstream words(line.substr(8));
            Request request;
            words >> request.number;
            std::string word;
            while (words >> word) {
                const size_t equals = word.find('=');
                const std::string key = word.substr(0, equals);
                const std::string value = word.substr(equals + 1);
                if (key == "path") request.path = value;
                else if (key == "action") request.action = value;
                else if (key == "auth") request.auth = value;
                else if (key == "wsse") request.wsse = value;
                else if (key == "nonce") request.nonce = value;
                else if (key == "digest") request.digest = value;
                else if (key == "type") request.type = value;
                else if (key == "status") request.status = std::stoi(value);
            }
            request.body = tess::test::readFile(recordFolder + "/" + std::to_string(request.number) + ".xml");
            found.push_back(request);
        }
        return found;
    }
    std::vector<std::string> actions() const {
        std::vector<std::string> names;
        for (const Request& request : requests()) {
            names.push_back(request.action);
        }
        return names;
    }
    size_t challenges() const { return camera.count("challenge path="); }

    std::string port;

private:
    tess::test::ProgramRunner camera;
    std::string recordFolder;
};

// Every test checks at its end that the log held no WS-Security header, no
// password digest the camera saw and no user part of an address.
class OnvifE2E : public ::testing::Test {
protected:
    void expectCleanLog(const std::vector<std::string>& secrets = {}) {
        std::vector<std::string> forbidden = {"Security", "UsernameToken", "PasswordDigest", "admin:secret@",
                                              "secret@"};
        forbidden.insert(forbidden.end(), secrets.begin(), secrets.end());
        for (const Request& request : camera.requests()) {
            if (request.digest != "-" && !request.digest.empty()) {
                forbidden.push_back(request.digest);
            }
        }
        for (const std::string& line : log.lines()) {
            for (const std::string& word : forbidden) {
                EXPECT_EQ(line.find(word), std::string::npos) << "'" << word << "' logged: " << line;
            }
        }
    }

    tess::test::LogCapture log;
    OnvifCamera camera;
};

} // namespace onviftest
