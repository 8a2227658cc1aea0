// The storage providers' stand-in for the upload tests: a python3 HTTPS
// server on loopback, under a test CA made with openssl, whose certificate
// names 127.0.0.1 and the S3 test bucket's host. It writes every request it
// took (method, path, the header lines as sent, the body's SHA-1) as one
// JSON line to its record file, keeps each body under bodies/<SHA-1>,
// and answers by the request's path.
#pragma once

#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include "app/common/QelUtils.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace hub::test {

inline const char* const kUploadPeerScript = R"PY(
import hashlib, json, os, socket, ssl, sys, threading
cert, key, record, scripted = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
routes_file = os.path.join(os.path.dirname(scripted), "routes.json")
def routed(method, path):
    # {"METHOD /path-prefix": [[status, body], ...]}: the longest matching
    # prefix answers with its first answer, the last one staying.
    if not os.path.exists(routes_file): return None
    with open(routes_file) as f: routes = json.load(f)
    keys = [k for k in routes if (method + " " + path).startswith(k)]
    if not keys: return None
    key = max(keys, key=len)
    answers = routes[key]
    status, reply = answers[0]
    if len(answers) > 1:
        routes[key] = answers[1:]
        with open(routes_file + ".new", "w") as f: json.dump(routes, f)
        os.replace(routes_file + ".new", routes_file)
    return status, [], reply.encode("latin-1")
ANSWERS = {
  "/ok": (200, [], b'{"fileId": "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20231231", "fileName": "4h/7_1.fm"}'),
  "/401": (401, [], b'{"code": "bad_auth_token", "message": "expired", "status": 401}'),
  "/404": (404, [], b'{"code": "not_found", "status": 404}'),
  "/503": (503, [], b'{"code": "service_unavailable", "status": 503}'),
  "/html": (200, [], b'<html><body>gateway</body></html>'),
  "/empty": (200, [], b''),
  "/noid": (200, [], b'{"fileName": "x"}'),
}
lock = threading.Lock()
def serve(conn):
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            piece = conn.recv(65536)
            if not piece: return
            data += piece
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, path, _ = lines[0].split(" ", 2)
        length = 0
        for line in lines[1:]:
            if line.lower().startswith("content-length:"):
                length = int(line.split(":", 1)[1])
        while len(body) < length:
            piece = conn.recv(65536)
            if not piece: break
            body += piece
        bodies = os.path.join(os.path.dirname(record), "bodies")
        os.makedirs(bodies, exist_ok=True)
        with open(os.path.join(bodies, hashlib.sha1(body).hexdigest()), "wb") as saved:
            saved.write(body)
        with lock, open(record, "a") as out:
            out.write(json.dumps({"method": method, "path": path, "headers": lines[1:],
                                  "sha1": hashlib.sha1(body).hexdigest(), "length": len(body),
                                  "body": body.decode("latin-1") if len(body) < 4096 else ""}) + "\n")
        if path.startswith("/stall"):
            print("stalled", flush=True)
            conn.recv(1)
            return
        with lock:
            found = routed(method, path)
        if found:
            status, headers, reply = found
        elif os.path.exists(scripted):
            with open(scripted) as f:
                status, reply = json.load(f)
            reply = reply.encode("latin-1")
            headers = []
        elif method == "PUT":
            status, headers, reply = 200, ['etag: "9b2cf535f27731c974343645a3985328"'], b""
            if "/403/" in path: status, headers, reply = 403, [], b"<Error><Code>AccessDenied</Code></Error>"
            if "/noetag/" in path: headers = []
        else:
            status, headers, reply = ANSWERS.get(path, (404, [], b'{"status": 404}'))
        text = "HTTP/1.1 %d X\r\nContent-Length: %d\r\n%s\r\n" % (status, len(reply), "".join(h + "\r\n" for h in headers))
        conn.sendall(text.encode() + reply)
    except (OSError, ValueError):
        pass
    finally:
        try: conn.close()
        except OSError: pass
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print("port %d" % listener.getsockname()[1], flush=True)
while True:
    raw, _ = listener.accept()
    try:
        conn = context.wrap_socket(raw, server_side=True)
    except (OSError, ssl.SSLError):
        raw.close()
        continue
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
)PY";

// The S3 test bucket's host name (curl resolves names under "localhost" to
// loopback by itself).
inline const char* const kUploadPeerS3Endpoint = "s3.localhost";

class UploadPeer {
public:
    // Makes the CA and the server's certificate in folder and starts the
    // server; false when a step failed.
    bool start(const std::string& folder, const std::string& bucket) {
        _folder = folder;
        const std::string dir = folder + "/";
        std::ofstream(dir + "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:" << bucket << "." << kUploadPeerS3Endpoint
                                       << "\n";
        if (!tess::test::runTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir + "ca.key", "-out",
                                  dir + "ca.pem", "-days", "2", "-subj", "/CN=Tess Upload Test CA"}) ||
            !tess::test::runTool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", dir + "server.key", "-out", dir + "server.csr", "-subj",
                                  "/CN=127.0.0.1"}) ||
            !tess::test::runTool({"openssl", "x509", "-req", "-in", dir + "server.csr", "-CA", dir + "ca.pem",
                                  "-CAkey", dir + "ca.key", "-CAcreateserial", "-out", dir + "server.pem", "-days",
                                  "2", "-extfile", dir + "ext.cnf"})) {
            return false;
        }
        std::ofstream(dir + "peer.py") << kUploadPeerScript;
        if (!_server.start({"/usr/bin/python3", dir + "peer.py", dir + "server.pem", dir + "server.key",
                            dir + "requests.jsonl", dir + "answer.json"},
                           dir + "peer.log") ||
            !_server.waitFor("\n")) {
            return false;
        }
        std::istringstream first(_server.output());
        std::string word;
        first >> word >> _port;
        return word == "port" && _port > 0;
    }
    int port() const { return _port; }
    std::string caFile() const { return _folder + "/ca.pem"; }
    // Where ./setup installs s3rver in the build folder; "" when it is not there.
    static std::string s3rverPath() {
        const std::string path = tess::test::buildRoot() + "/test-peers/s3rver/node_modules/.bin/s3rver";
        return ::access(path.c_str(), X_OK) == 0 ? path : "";
    }
    // Starts s3rver in `server`, serving `bucket` over TLS under this peer's
    // certificate, its data in s3data/ and its output in s3rver.log of the
    // peer's folder, on a port the system picks (s3rver reports it). The
    // port, once it listens; 0 when it did not.
    [[nodiscard]] uint16_t startS3rver(tess::test::ProgramRunner& server, const std::string& bucket) const {
        const std::string dir = _folder + "/";
        std::error_code error;
        std::filesystem::create_directories(dir + "s3data", error);
        if (error || s3rverPath().empty() ||
            !server.start({s3rverPath(), "-d", dir + "s3data", "-a", "127.0.0.1", "-p", "0", "--key",
                           dir + "server.key", "--cert", dir + "server.pem", "--service-endpoint", "localhost",
                           "--configure-bucket", bucket},
                          dir + "s3rver.log")) {
            return 0;
        }
        return server.waitForPort("S3rver listening on 127.0.0.1:");
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(_port) + path; }
    tess::test::ProgramRunner& server() { return _server; }
    // From now on every request is answered with this status and body.
    void answerAll(int status, const std::string& body) const {
        MYJson::Value answer(MYJson::arrayValue);
        answer.append(status);
        answer.append(body);
        std::ofstream(_folder + "/answer.json") << QelUtils::getFastString(answer);
    }
    // Answers by method and path prefix ("POST /drive/v3/files"), each a
    // list of {status, body} given in turn, the last one staying; the
    // longest matching prefix answers. Replaces the routes given before.
    void route(const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>>& routes) const {
        MYJson::Value all(MYJson::objectValue);
        for (const auto& route : routes) {
            MYJson::Value answers(MYJson::arrayValue);
            for (const auto& answer : route.second) {
                MYJson::Value one(MYJson::arrayValue);
                one.append(answer.first);
                one.append(answer.second);
                answers.append(one);
            }
            all[route.first] = answers;
        }
        std::ofstream(_folder + "/routes.json.tmp") << QelUtils::getFastString(all);
        std::rename((_folder + "/routes.json.tmp").c_str(), (_folder + "/routes.json").c_str());
    }
    // The body of a request taken, by its "sha1".
    std::string body(const std::string& sha1) const {
        std::ifstream in(_folder + "/bodies/" + sha1, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The requests taken so far, oldest first.
    std::vector<MYJson::Value> requests() const {
        std::vector<MYJson::Value> all;
        std::ifstream in(_folder + "/requests.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            all.push_back(QelUtils::getJsonFromString(line));
        }
        return all;
    }

private:
    std::string _folder;
    int _port = 0;
    tess::test::ProgramRunner _server;
};

} // namespace hub::test
