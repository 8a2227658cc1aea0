// tess-fake-backend [--port N] [--app-port M] [--account account.json]
// [--keepalive SECONDS] [--talk-file FILE] [--net-error-file FILE]
// [--live-noise 1] [--refuse-keepalive 1] [--withhold-stream-start 1]
// [--withhold-video-sign-in 1] [--refuse-streams 143|text]
// [--porch-port N] [--refuse-relogins N] [--relogin-refusal status|text|CODE]
// [--close-after-refusal 1] [--relogin-names NAMES] [--relogin-port-as-text 1]
// [--other-app-port M2 [--other-refuse-relogins N] [--other-relogin-names NAMES]]
// [--misdirect-dispatches N --misdirect-to HOST:PORT]
// [--lose-answers LIST] [--lose-answers-file FILE]
// [--account-changes FILE]: the fake back end on
// 127.0.0.1 until interrupted.
// --port is the registration server (18004 by default); with --app-port a
// second back end on that port is the application server the registration
// server names for the account, so the client's whole sign-in road runs on
// loopback. Port 0 is one the system picks, so no other process can take
// it between a test choosing it and the server binding it: the lines
// "listening on 127.0.0.1:<port>" (the registration server) and
// "application server on 127.0.0.1:<port>" give the ports bound, either
// way. Both serve the scripted account, and both write the keep-alive
// byte on a connection left idle for --keepalive seconds (5 by default, 0
// for none).
//
// The account is the fake's default one, with the security code
// kProgramAuthCode: the sign-in asks for it, and the client learns the
// account's camera key by it. A script's members replace the defaults
// ("authCode": "" makes the client choose a key of its own). At start the
// program makes a short clip with gst-launch-1.0 in a temporary folder of
// its own (removed at exit) and streams it, looping, to a viewer that asks
// for a camera's live video (with --live-noise 2 its slices carry random
// bytes after their headers; with --live-noise 1 its pictures are random
// bytes of the same sizes, which no decoder can show; with
// --refuse-keepalive 1 every keep-alive of a stream is refused with code
// 143, as a relay that no longer holds the stream answers; with
// --withhold-stream-start 1 no stream start is answered, neither by a
// reply nor by a stream, and with --withhold-video-sign-in 1 no viewer's
// video connection is answered its sign-in, as by a server whose answers
// come too late; with --refuse-streams 143 every stream control request,
// start, keep-alive or stop, is refused with code 143 and no stream is
// sent, and with --refuse-streams text each is answered with bytes that
// are not JSON). Each received command is a line on standard output.
// With --talk-file the talk-back sound that reaches a camera (its ADTS AAC
// frames) is appended to FILE. With --net-error-file each line
// appended to FILE is the payload of one error notice (command 0) that both
// servers send to every client connected to them, as the service's servers
// send theirs; "sent 0 notice: <payload>" is written for each. With
// --test-viewer-requests and --test-viewer-video the test viewer takes
// requests and writes the video sent to it (FakeBackendHubProgram.h). With
// --zwave-requests each line appended to FILE is a push of the account's
// Z-Wave hub (FakeBackendZWave.h).
// With --refuse-relogins the application server refuses its next N
// relogins with "status" 0 and no code, as a server that fails for a
// moment answers; with --relogin-refusal CODE (a number) the refusal
// carries that "code", with --relogin-refusal text it is bytes that are not
// JSON; with --close-after-refusal 1 the server closes the connection a
// second after each refusal; with --relogin-names HOST:PORT each refusal
// also names that server ("server_ip", "server_port"), with
// --relogin-names self the application server's own address. NAMES may
// list several, comma-separated, which the refusals name in turn: each is
// self, app (the application server of --app-port), other (the one of
// --other-app-port) or HOST:PORT (any host text: "localhost", a port
// nothing listens on). With --relogin-port-as-text 1 the port named is
// written as a JSON text. --other-app-port starts a second application
// server sharing the account ("other application server on
// 127.0.0.1:<port>"), which accepts relogins unless
// --other-refuse-relogins refuses its next N the same way, naming
// --other-relogin-names: two servers that name each other, or a named
// server that accepts.
// With --misdirect-dispatches N the registration server's next N answers
// to the dispatch request name the server of --misdirect-to instead of
// the application server.
// With --lose-answers LIST the servers carry out the commands of LIST as
// ever but never send their answers, while the link holds
// (FakeLostAnswers.h): LIST is "<command>[:<count>]", comma-separated, the
// next `count` answers of that command lost or, without a count, every
// one. With --lose-answers-file FILE each line appended to FILE is such a
// list, armed then ("losing answers: <line>"), so an answer is lost at the
// moment chosen. Each lost answer is a line "lost the answer to <cmd>".
// With --account-changes FILE each line appended to FILE is a change of
// the account made elsewhere while the clients were away: a fragment of an
// account script (as --account reads it; a member left out keeps what it
// has) that every server takes in without a word to its clients, then
// drops their connections, so that they hear of it only in the sign-in
// that follows ("account changed, connections dropped: <line>").
// A name in a script that holds a UTF-16 half's own three bytes (ED A0..BF
// xx: an emoji cut after its first half) is written to the clients as the
// half's escape alone ("\ud83d"), as a service that cuts names by UTF-16
// units writes it.
// With --porch-port the default account's "Porch" plays from that RTSP port
// of loopback instead of 8554 (a second run beside another, say).
// Without a script the account also has a server key and the recent
// history of FakeRecentHistory.h: its recordings are a stored clip made
// from the live clip, served by a clip store of the program's own on a
// free loopback port (FakeClipStore.h), which the recordings name as their
// bucket; each request it answers is a line on standard output. The
// history's time is printed ("recent history about <Unix s>") before the
// store's line.
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeBackendHubProgram.h"
#include "tests/support/fakeserver/FakeBackendZWave.h"
#include "tests/support/fakeserver/FakeClipStore.h"
#include "tests/support/fakeserver/FakeRecentHistory.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

constexpr const char* kProgramAuthCode = "tessaview";
// The default account's server key, under which its clips' heads are sealed.
constexpr const char* kProgramServerKey = "tessaview-server"; // 16 bytes
constexpr int kClipSeconds = 2;
constexpr uint32_t kNoiseSeed = 70;

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A folder of the program's own under $TMPDIR (or /tmp), removed with it.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tess-fake-backend-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TempFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string path;
};

// The lines appended to a file since the last look, each once.
class AppendedLines {
public:
    explicit AppendedLines(std::string file) : path(std::move(file)) {}
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            return lines;
        }
        in.seekg(static_cast<std::streamoff>(offset));
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) { // an unfinished last line waits for its end
                break;
            }
            offset += line.size() + 1;
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::string path;
    size_t offset = 0;
};
// The default account's server key and recent history, with its stored
// clip in the clip store, started on a free port; without a clip, or when
// the store cannot start, the account keeps no recordings.
void addRecentHistory(const fakeserver::LiveClip* clip, fakeserver::ClipStore& store, fakeserver::Account& account) {
    account.serverKey = kProgramServerKey;
    std::string error = "no live clip";
    const std::string sealed =
        clip == nullptr ? std::string()
                        : fakeserver::sealStoredClip(*clip, fakeserver::kStoredClipSeconds, account.serverKey,
                                                     account.cameraKey, &error);
    if (sealed.empty() || !store.start()) {
        print("no clip store (" + (sealed.empty() ? error : std::string("cannot listen")) + "): no recordings");
        return;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const fakeserver::RecentHistory history = fakeserver::recentHistory(now, store.host());
    print("recent history about " + std::to_string(now));
    const auto bytes = std::make_shared<const std::string>(sealed);
    for (const std::string& file : history.files) {
        store.put(file, bytes);
    }
    account.recordings = history.recordings;
    account.events = history.events;
    print("clip store on http://" + store.host() + ": " + std::to_string(history.recordings.size()) +
          " recordings, " + std::to_string(history.events.size()) + " events");
}

// "HOST:PORT" with a port of 1-65535.
// "a,b,c" as its parts.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t from = 0;
    for (size_t comma = text.find(','); ; comma = text.find(',', from)) {
        names.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) {
            return names;
        }
        from = comma + 1;
    }
}

bool hostAndPort(const std::string& text, std::string* host, uint16_t* port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    char* end = nullptr;
    const std::string digits = text.substr(colon + 1);
    const long number = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || number < 1 || number > 65535) {
        return false;
    }
    *host = text.substr(0, colon);
    *port = static_cast<uint16_t>(number);
    return true;
}

} // namespace

// The default account's camera that plays from its own RTSP address.
constexpr uint32_t kPorchId = 503;

// Points that camera's record and parameters at another port of loopback.
void movePorch(fakeserver::Account& account, long port) {
    for (Json::Value& camera : account.cameras) {
        if (camera["id"].asUInt() != kPorchId) {
            continue;
        }
        camera["rtsp_port"] = static_cast<Json::Int>(port);
        Json::Value parameters;
        Json::CharReaderBuilder builder;
        std::string ignored;
        std::istringstream text(camera["parameters"].asString());
        if (Json::parseFromStream(builder, text, &parameters, &ignored) && parameters.isObject()) {
            parameters["cameraPort"] = static_cast<Json::Int>(port);
            camera["parameters"] = fakeserver::compactJson(parameters);
        }
    }
}

int main(int argc, char** argv) {
    long port = 18004;
    long appPort = 0;
    bool appServer = false; // --app-port given
    long porchPort = 0;
    std::string accountPath;
    std::string talkFile;
    std::string netErrorFile;
    bool liveNoise = false; // the live clip's pictures are random bytes
    bool liveDamage = false; // the live clip's slices carry random bytes after their headers
    bool refuseKeepAlives = false;
    bool withholdStreamStarts = false;
    bool withholdViewerSignIns = false;
    auto refuseStreams = fakeserver::FakeBackend::StreamRefusal::None;
    long reloginRefusals = 0;
    fakeserver::FakeBackend::ReloginRefusal reloginRefusal;
    std::vector<std::string> reloginNames;
    std::vector<std::string> otherReloginNames;
    long otherAppPort = 0;
    bool otherAppServer = false; // --other-app-port given
    long otherReloginRefusals = 0;
    long misdirectedDispatches = 0;
    std::string misdirectHost;
    uint16_t misdirectPort = 0;
    fakeserver::TestViewerControl testViewer;
    fakeserver::ZWaveRequestControl zwaveRequests;
    std::string lostAnswers;     // --lose-answers
    std::string lostAnswersFile; // --lose-answers-file
    std::string accountChangesFile; // --account-changes
    double keepAliveSeconds =
        std::chrono::duration<double>(fakeserver::FakeBackend::kKeepAliveInterval).count();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") {
            port = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--app-port") {
            appPort = std::strtol(argv[i + 1], nullptr, 10);
            appServer = true;
        } else if (option == "--porch-port") {
            porchPort = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--account") {
            accountPath = argv[i + 1];
        } else if (option == "--talk-file") {
            talkFile = argv[i + 1];
        } else if (option == "--live-noise") {
            liveNoise = std::string(argv[i + 1]) == "1";
            liveDamage = std::string(argv[i + 1]) == "2";
        } else if (option == "--refuse-keepalive") {
            refuseKeepAlives = std::string(argv[i + 1]) == "1";
        } else if (option == "--withhold-stream-start") {
            withholdStreamStarts = std::string(argv[i + 1]) == "1";
        } else if (option == "--withhold-video-sign-in") {
            withholdViewerSignIns = std::string(argv[i + 1]) == "1";
        } else if (option == "--refuse-streams") {
            const std::string how = argv[i + 1];
            if (how != "143" && how != "text") {
                std::fprintf(stderr, "--refuse-streams takes 143 or text\n");
                return 2;
            }
            refuseStreams = how == "143" ? fakeserver::FakeBackend::StreamRefusal::Code143
                                         : fakeserver::FakeBackend::StreamRefusal::NotJson;
        } else if (option == "--refuse-relogins") {
            reloginRefusals = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--relogin-refusal") {
            const std::string how = argv[i + 1];
            char* end = nullptr;
            const long code = std::strtol(how.c_str(), &end, 10);
            if (how == "text") {
                reloginRefusal.notJson = true;
            } else if (how != "status" && (end == how.c_str() || *end != '\0' || code < 1 || code > 100000)) {
                std::fprintf(stderr, "--relogin-refusal takes status, text or a code of 1-100000\n");
                return 2;
            } else if (how != "status") {
                reloginRefusal.code = static_cast<int>(code);
            }
        } else if (option == "--close-after-refusal") {
            reloginRefusal.thenClose = std::string(argv[i + 1]) == "1";
        } else if (option == "--relogin-names" || option == "--other-relogin-names") {
            std::vector<std::string>& names = option == "--relogin-names" ? reloginNames : otherReloginNames;
            names = splitNames(argv[i + 1]);
            for (const std::string& name : names) {
                std::string host;
                uint16_t named = 0;
                if (name != "self" && name != "app" && name != "other" && !hostAndPort(name, &host, &named)) {
                    std::fprintf(stderr, "%s takes self, app, other or HOST:PORT, comma-separated\n",
                                 option.c_str());
                    return 2;
                }
            }
        } else if (option == "--relogin-port-as-text") {
            reloginRefusal.portAsText = std::string(argv[i + 1]) == "1";
        } else if (option == "--other-app-port") {
            otherAppPort = std::strtol(argv[i + 1], nullptr, 10);
            otherAppServer = true;
        } else if (option == "--other-refuse-relogins") {
            otherReloginRefusals = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--misdirect-dispatches") {
            misdirectedDispatches = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--misdirect-to") {
            if (!hostAndPort(argv[i + 1], &misdirectHost, &misdirectPort)) {
                std::fprintf(stderr, "--misdirect-to takes HOST:PORT\n");
                return 2;
            }
        } else if (option == "--lose-answers") {
            lostAnswers = argv[i + 1];
            if (!fakeserver::LostAnswers::parse(lostAnswers, nullptr)) {
                std::fprintf(stderr, "--lose-answers takes COMMAND[:COUNT], comma-separated\n");
                return 2;
            }
        } else if (option == "--lose-answers-file") {
            lostAnswersFile = argv[i + 1];
        } else if (option == "--account-changes") {
            accountChangesFile = argv[i + 1];
        } else if (option == "--net-error-file") {
            netErrorFile = argv[i + 1];
        } else if (option == "--keepalive") {
            char* end = nullptr;
            keepAliveSeconds = std::strtod(argv[i + 1], &end);
            if (end == argv[i + 1] || *end != '\0' || !(keepAliveSeconds >= 0 && keepAliveSeconds <= 3600)) {
                std::fprintf(stderr, "--keepalive takes 0-3600 seconds\n");
                return 2;
            }
        } else if (!testViewer.takeOption(option, argv[i + 1]) && !zwaveRequests.takeOption(option, argv[i + 1])) {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "option %s needs a value\n", argv[argc - 1]);
        return 2;
    }
    if (port < 0 || port > 65535 || (appServer && (appPort < 0 || appPort > 65535 || (appPort == port && port != 0))) ||
        (otherAppServer && (!appServer || otherAppPort < 0 || otherAppPort > 65535 ||
                            (otherAppPort != 0 && (otherAppPort == port || otherAppPort == appPort)))) ||
        porchPort < 0 || porchPort > 65535) {
        std::fprintf(stderr, "ports must be 0-65535 and differ\n");
        return 2;
    }
    fakeserver::FakeBackend backend;
    fakeserver::FakeBackend application;
    fakeserver::FakeBackend other; // started with --other-app-port only
    application.shareAccountWith(backend);
    other.shareAccountWith(backend);
    application.shareLostAnswersWith(backend);
    other.shareLostAnswersWith(backend);
    if (!lostAnswers.empty()) {
        (void)backend.lostAnswers().arm(lostAnswers);
    }
    backend.setLogSink([](const std::string& line) { print("registration server " + line); });
    application.setLogSink([](const std::string& line) { print("application server " + line); });
    other.setLogSink([](const std::string& line) { print("other application server " + line); });
    // Both application servers serve alike; only their refusals differ.
    const auto applicationServers = [&](const auto& apply) {
        apply(application);
        apply(other);
    };
    bool scriptSetsCode = false;
    if (!accountPath.empty()) {
        std::ifstream in(accountPath);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !backend.loadAccount(text.str()) || !application.loadAccount(text.str()) ||
            !other.loadAccount(text.str())) {
            std::fprintf(stderr, "cannot read account script %s\n", accountPath.c_str());
            return 2;
        }
        Json::Value script;
        std::istringstream reread(text.str());
        Json::CharReaderBuilder builder;
        std::string ignored;
        scriptSetsCode = Json::parseFromStream(builder, reread, &script, &ignored) && script.isMember("authCode");
    }
    if (!scriptSetsCode || porchPort != 0) {
        fakeserver::Account programAccount = backend.currentAccount();
        if (!scriptSetsCode) {
            programAccount.authCode = kProgramAuthCode;
        }
        if (porchPort != 0) {
            movePorch(programAccount, porchPort);
        }
        backend.setAccount(programAccount);
        applicationServers([&](fakeserver::FakeBackend& server) { server.setAccount(programAccount); });
    }
    const std::chrono::milliseconds keepAlive(static_cast<int64_t>(keepAliveSeconds * 1000));
    backend.setKeepAliveInterval(keepAlive);
    backend.setTalkSoundFile(talkFile);
    backend.setRefuseKeepAlives(refuseKeepAlives);
    backend.setWithholdStreamStarts(withholdStreamStarts);
    backend.setWithholdViewerSignIns(withholdViewerSignIns);
    backend.setRefuseStreams(refuseStreams);
    applicationServers([&](fakeserver::FakeBackend& server) {
        server.setTalkSoundFile(talkFile);
        server.setKeepAliveInterval(keepAlive);
        server.setRefuseKeepAlives(refuseKeepAlives);
        server.setWithholdStreamStarts(withholdStreamStarts);
        server.setWithholdViewerSignIns(withholdViewerSignIns);
        server.setRefuseStreams(refuseStreams);
    });
    if (misdirectedDispatches > 0 && !misdirectHost.empty()) {
        backend.misdirectDispatches(static_cast<size_t>(misdirectedDispatches), misdirectHost, misdirectPort);
    }
    if (!backend.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    if (appServer) {
        if (!application.start(static_cast<uint16_t>(appPort))) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", appPort);
            return 1;
        }
        backend.setAppServer("127.0.0.1", application.port());
    }
    if (otherAppServer && !other.start(static_cast<uint16_t>(otherAppPort))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", otherAppPort);
        return 1;
    }
    // The servers a refusal names, now that each has its port.
    const auto refuse = [&](fakeserver::FakeBackend& server, long count, const std::vector<std::string>& names) {
        fakeserver::FakeBackend::ReloginRefusal how = reloginRefusal;
        for (const std::string& name : names) {
            fakeserver::FakeBackend::NamedServer named{"127.0.0.1", server.port()};
            if (name == "app") {
                named.port = application.port();
            } else if (name == "other") {
                named.port = other.port();
            } else if (name != "self") {
                (void)hostAndPort(name, &named.host, &named.port);
            }
            how.inTurn.push_back(named);
        }
        server.refuseRelogins(count > 0 ? static_cast<size_t>(count) : 0, how);
    };
    refuse(application, reloginRefusals, reloginNames);
    if (otherAppServer) {
        refuse(other, otherReloginRefusals, otherReloginNames);
    }
    std::printf("listening on 127.0.0.1:%u\n", backend.port());
    if (appServer) {
        std::printf("application server on 127.0.0.1:%u\n", application.port());
    }
    if (otherAppServer) {
        std::printf("other application server on 127.0.0.1:%u\n", other.port());
    }
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    TempFolder folder;
    std::string error = "no temporary folder";
    auto clip = folder.path.empty() ? nullptr : fakeserver::LiveClip::make(folder.path, kClipSeconds, &error);
    if (clip != nullptr && liveDamage) {
        clip = fakeserver::LiveClip::withDamagedSlices(*clip, kNoiseSeed);
    }
    if (clip != nullptr && liveNoise) {
        clip = fakeserver::LiveClip::withNoisePictures(*clip, kNoiseSeed);
        print("live clip pictures are random bytes");
    }
    // The clip store takes its port once the servers hold theirs (a port
    // probed free for them is not handed to it), and the recent history
    // joins the account before anyone could have signed in: a client's
    // sign-in takes its address, the server key and the application server
    // first.
    fakeserver::ClipStore clipStore;
    clipStore.setLogSink(print);
    if (accountPath.empty()) {
        fakeserver::Account programAccount = backend.currentAccount();
        addRecentHistory(clip.get(), clipStore, programAccount);
        backend.setAccount(programAccount);
        applicationServers([&](fakeserver::FakeBackend& server) { server.setAccount(programAccount); });
    }
    if (clip != nullptr) {
        backend.setLiveClip(clip);
        applicationServers([&](fakeserver::FakeBackend& server) { server.setLiveClip(clip); });
        print("live clip ready: " + std::to_string(clip->records().size()) + " records, " +
              std::to_string(clip->length()) + " ms, in " + folder.path);
    } else {
        print("no live clip (" + error + "): live requests get no stream");
    }
    AppendedLines notices(netErrorFile);
    AppendedLines toLose(lostAnswersFile);
    AppendedLines accountChanges(accountChangesFile);
    while (!stopRequested) {
        usleep(100000);
        testViewer.poll(application, print);
        zwaveRequests.poll(application, print);
        for (const std::string& list : toLose.take()) {
            print(backend.lostAnswers().arm(list) ? "losing answers: " + list
                                                  : "not a list of answers to lose: " + list);
        }
        for (const std::string& change : accountChanges.take()) {
            bool taken = backend.loadAccount(change);
            applicationServers([&](fakeserver::FakeBackend& server) { taken = server.loadAccount(change) && taken; });
            if (taken) {
                backend.dropConnections();
                applicationServers([](fakeserver::FakeBackend& server) { server.dropConnections(); });
            }
            print(taken ? "account changed, connections dropped: " + change : "not an account change: " + change);
        }
        for (const std::string& payload : notices.take()) {
            fakeserver::WireFrame notice;
            notice.cmd = FRAME_CMD_NET_ERROR;
            notice.type = FRAME_CMD_RES;
            notice.payload = payload;
            backend.sendFrameToAll(notice);
            applicationServers([&](fakeserver::FakeBackend& server) { server.sendFrameToAll(notice); });
            print("sent 0 notice: " + payload);
        }
    }
    return 0;
}
