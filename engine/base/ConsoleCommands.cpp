// The console's command handlers. They run on the console thread; whatever
// reads or changes engine state runs as a main-thread task, which writes its
// own output (ended by a prompt) to its copy of the client socket.
#include "engine/base/ConsoleCommands.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Base64.h"
#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Utils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/TextureCache.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>

namespace tess {

namespace {

using console::mydprintf;
using console::sendBytes;
using console::sendPrompt;
using console::sendTextWithZero;

constexpr const char* kHelpHeading = "\nAvailable commands:\n";
constexpr int kHelpTabColumns = 3;
constexpr int kHelpTabWidth = 8;
constexpr const char* kAllocatorReply =
    "allocator diagnostics not available. TS_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in tsConfig";
// This and the two replies below are used as format strings with the argument text as the one
// value, so each has to keep exactly one %s. What the client typed is passed as data and never as
// the format.
constexpr const char* kFlushOnlyReply = "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing";
constexpr const char* kProjectionReply = "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n";
constexpr const char* kResolutionReply =
    "Unsupported argument: '%s'. Supported arguments: 'width height resolution_policy' (policy 0 to 4) or nothing\n";
constexpr const char* kDirectorHelp =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";
constexpr const char* kTouchHelp =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
constexpr const char* kTouchInvalidReply = "touch: invalid arguments.\n";
constexpr const char* kUploadInvalidNameReply = "upload: invalid file name!\n";
constexpr const char* kUploadCannotCreateReply = "can't create file!\n";
constexpr size_t kUploadNameBytes = 511;
// Base64 packs up to three bytes into four characters, so each group can be decoded without the
// ones before it.
constexpr size_t kUploadGroupBytes = 4;
// Refused in an uploaded file's name, besides the zero byte.
constexpr char kInvalidFilenameChars[] = {':', '/', '\\', '?', '%', '*', '<', '>', '"', '|', '\r', '\n', '\t'};
constexpr int kFirstResolutionPolicy = static_cast<int>(ResolutionPolicy::EXACT_FIT);
constexpr int kLastResolutionPolicy = static_cast<int>(ResolutionPolicy::FIXED_WIDTH);
constexpr size_t kTapWords = 3;
constexpr size_t kSwipeWords = 5;
// A swipe queues one move per point along its longer axis: longer ones are
// refused (far beyond any window, and past 2^24 a float distance would no
// longer shrink by one, so the steps would never end).
constexpr float kMaxSwipeDistance = 16384.0f;

// A main-thread task's own descriptor of the client socket.
class TaskSocket {
public:
    // Duplicates at once, on the console thread, while the client's descriptor is still known to
    // be open. If dup fails the value is -1, which performWithClient checks before it runs the
    // report.
    explicit TaskSocket(int fd) : _fd(::dup(fd)) {}
    ~TaskSocket() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    // Not copyable: two objects holding the same descriptor would both close it, and the second
    // close could hit a descriptor opened in between.
    TaskSocket(const TaskSocket&) = delete;
    TaskSocket& operator=(const TaskSocket&) = delete;
    int fd() const { return _fd; }

private:
    int _fd;
};

// Sends the characters without the terminating zero, unlike sendTextWithZero.
void sendText(int fd, const char* text) {
    sendBytes(fd, text, std::strlen(text));
}

// Runs as a main-thread task. Each entry gets its own mydprintf call, so the reply buffer limits
// one line and not the whole listing.
void printFileUtils(int fd) {
    FileUtils* fileUtils = FileUtils::getInstance();
    mydprintf(fd, "\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) {
        mydprintf(fd, "%s\n", path.c_str());
    }
    mydprintf(fd, "\nResolution Order:\n");
    for (const std::string& directory : fileUtils->getSearchResolutionsOrder()) {
        mydprintf(fd, "%s\n", directory.c_str());
    }
    mydprintf(fd, "\nWriteble Path:\n");
    mydprintf(fd, "%s\n", fileUtils->getWritablePath().c_str());
    mydprintf(fd, "\nFull Path Cache:\n");
    for (const auto& entry : fileUtils->getFullPathCache()) {
        mydprintf(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
    }
    // The command's own prompt went out before this report was queued, so the report has to end
    // with a new one.
    sendPrompt(fd);
}

// Depth first, each node before its children, with one dash per level. Returns the size of the
// subtree including the node itself: a scene with two childless children gives 1 + 1 + 1 = 3. The
// node must not be null.
int printSceneGraph(int fd, Node* node, int level) {
    for (int i = 0; i < level; ++i) {
        sendBytes(fd, "-", 1);
    }
    mydprintf(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += printSceneGraph(fd, child, level + 1);
    }
    return total;
}

void printSceneGraphBoot(int fd) {
    sendBytes(fd, "\n", 1);
    // With no scene running there is nothing to list.
    Scene* scene = Director::getInstance()->getRunningScene();
    const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
    mydprintf(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

const char* onOff(bool on) {
    return on ? "on" : "off";
}

} // namespace

void Console::performInMainThread(const std::function<void()>& function) {
    Director::getInstance()->getScheduler()->performFunctionInMainThread(function);
}

void Console::performWithClient(int fd, const std::function<void(int taskSocket)>& function) {
    // Held by a shared_ptr because std::function needs a copyable callable and TaskSocket is not
    // one. The duplicate is closed when the last copy of the task is destroyed, whether the task
    // has run or not.
    auto socket = std::make_shared<TaskSocket>(fd);
    _reports.push_back([socket, function] {
        if (socket->fd() >= 0) {
            function(socket->fd());
        }
    });
}

// loop calls this after parseCommand has returned, so the prompt is already sent. The list is
// cleared afterwards; otherwise the next line would queue the same reports again.
void Console::queueReports() {
    for (const std::function<void()>& report : _reports) {
        performInMainThread(report);
    }
    _reports.clear();
}

// ---- the table's own commands ----

void Console::commandDebugMessage(int fd, const std::string& args) {
    // Any argument besides these two, and none at all, reports the current state.
    if (args == "on") {
        _forwardDebugMessages.store(true);
    } else if (args == "off") {
        _forwardDebugMessages.store(false);
    } else {
        mydprintf(fd, "Debug message is: %s\n", onOff(_forwardDebugMessages.load()));
    }
}

void Console::commandFps(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        // Captured by value, since the handler has usually returned by the time the task runs. The
        // client gets no reply besides the prompt.
        performInMainThread([on] { Director::getInstance()->setDisplayStats(on); });
    } else {
        mydprintf(fd, "FPS is: %s\n", onOff(Director::getInstance()->isDisplayStats()));
    }
}

void Console::commandVersion(int fd, const std::string& /*args*/) {
    mydprintf(fd, "%s\n", tessVersion());
}

// ---- the other commands ----

void Console::commandHelp(int fd, const std::string& /*args*/) {
    sendTextWithZero(fd, kHelpHeading);
    // The table is a std::map, so the commands come out sorted by name, including those added with
    // addCommand.
    for (const auto& entry : _commandTable) {
        const Command& command = entry.second;
        mydprintf(fd, "\t%s", command.commandName.c_str());
        // Pads so that the help texts line up. Behind the leading tab "fps" has 3 / 8 = 0 and gets
        // three tabs, "allocator" has 9 / 8 = 1 and gets two; both texts then start at column 32.
        // A name of 24 or more characters gets none.
        const int tabs = kHelpTabColumns - static_cast<int>(command.commandName.size()) / kHelpTabWidth;
        for (int i = 0; i < tabs; ++i) {
            mydprintf(fd, "\t");
        }
        mydprintf(fd, "%s\n", command.helpText.c_str());
    }
}

void Console::commandAllocator(int fd, const std::string& /*args*/) {
    mydprintf(fd, "%s", kAllocatorReply);
}

void Console::commandConfig(int fd, const std::string& /*args*/) {
    // The configuration is read when the task runs, not when the command arrives, so the report
    // shows the state of that later moment.
    performWithClient(fd, [](int taskSocket) {
        mydprintf(taskSocket, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(taskSocket);
    });
}

void Console::commandExit(int fd, const std::string& /*args*/) {
    // Closes the socket while parseCommand is still working on this client's line. parseCommand
    // and loop therefore ask isClient before they use the descriptor again.
    removeClient(fd);
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        // Needs no client socket because it writes nothing, so it goes straight to the main-thread
        // queue and not through the reports.
        performInMainThread([] { FileUtils::getInstance()->purgeCachedEntries(); });
    } else if (args.empty()) {
        performWithClient(fd, [](int taskSocket) { printFileUtils(taskSocket); });
    } else {
        mydprintf(fd, kFlushOnlyReply, args.c_str());
    }
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args.empty()) {
        // Stays in place for a projection value that none of the cases names.
        const char* name = "unknown";
        switch (Director::getInstance()->getProjection()) {
        case Director::Projection::_2D:
            name = "2d";
            break;
        case Director::Projection::_3D:
            name = "3d";
            break;
        case Director::Projection::CUSTOM:
            name = "custom";
            break;
        }
        mydprintf(fd, "Current projection: %s\n", name);
    } else if (args == "2d" || args == "3d") {
        const Director::Projection projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        // Only the chosen value travels with the task; the Director is looked up again when the
        // task runs.
        performInMainThread([projection] { Director::getInstance()->setProjection(projection); });
    } else {
        mydprintf(fd, kProjectionReply, args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    if (args.empty()) {
        Director* director = Director::getInstance();
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        Size design;
        // Without a window the unknown policy and the default size and rectangle are printed.
        int policy = static_cast<int>(ResolutionPolicy::UNKNOWN);
        Rect visible;
        if (GLView* view = director->getOpenGLView()) {
            design = view->getDesignResolutionSize();
            policy = static_cast<int>(view->getResolutionPolicy());
            visible = view->getVisibleRect();
        }
        mydprintf(fd,
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                  "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                  static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
                  static_cast<int>(pixels.height), static_cast<int>(design.width),
                  static_cast<int>(design.height), policy, static_cast<int>(visible.origin.x),
                  static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
                  static_cast<int>(visible.size.height));
        return;
    }
    std::istringstream stream(args);
    int width = 0;
    int height = 0;
    int policy = 0;
    std::string rest;
    // Exactly three integers are accepted: the last read has to fail, so "960 640 2" passes while
    // "960 640" and "960 640 2 x" are refused.
    const bool parsed = static_cast<bool>(stream >> width >> height >> policy) && !(stream >> rest);
    // The range check comes before the task is queued, because the task casts the number to the
    // enum without looking at it again.
    if (!parsed || policy < kFirstResolutionPolicy || policy > kLastResolutionPolicy) {
        mydprintf(fd, kResolutionReply, args.c_str());
        return;
    }
    performInMainThread([width, height, policy] {
        // Looked up inside the task, as the window may have gone between the command and its
        // execution; the request then does nothing.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandSceneGraph(int fd, const std::string& /*args*/) {
    // The walk over the nodes happens on the main thread, which also owns changes to the tree.
    performWithClient(fd, [](int taskSocket) { printSceneGraphBoot(taskSocket); });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        performInMainThread([] { Director::getInstance()->getTextureCache()->removeAllTextures(); });
    } else if (args.empty()) {
        // The text is built inside the task, so the texture cache is read on the main thread and
        // not from the console thread.
        performWithClient(fd, [](int taskSocket) {
            mydprintf(taskSocket, "%s", Director::getInstance()->getTextureCache()->getCachedTextureInfo().c_str());
            sendPrompt(taskSocket);
        });
    } else {
        mydprintf(fd, kFlushOnlyReply, args.c_str());
    }
}

// An unknown or missing directive is ignored, and the client sees only the next prompt. Whether a
// directive is queued or called directly matters: the ones that end a pause or a stop could not
// run from a queue that is itself waiting.
void Console::commandDirector(int fd, const std::string& args) {
    Director* director = Director::getInstance();
    if (args == "help" || args == "-h") {
        sendText(fd, kDirectorHelp);
    } else if (args == "pause") {
        performInMainThread([] { Director::getInstance()->pause(); });
    } else if (args == "resume") {
        // The queue waits while paused: this acts at once.
        director->resume();
    } else if (args == "stop") {
        performInMainThread([] { Director::getInstance()->stopAnimation(); });
    } else if (args == "start") {
        // No frame runs while stopped, so neither does the queue.
        director->startAnimation();
    } else if (args == "end") {
        director->end();
    }
}

// ---- simulated touches ----

namespace {

enum class TouchPhase { Begin, Move, End };

// Queues one main-thread task that hands the window one touch at the point
// for each phase in turn.
void queueTouch(Scheduler* scheduler, const std::atomic<intptr_t>* touchId, std::vector<TouchPhase> phases, float x,
                float y) {
    // The phases and the point are copied into the task, but the id is reached through a pointer
    // to a member of the console. The console therefore has to outlive the queued task.
    scheduler->performFunctionInMainThread([touchId, phases, x, y] {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) {
            return;
        }
        // The id the console holds when the task runs.
        intptr_t id = touchId->load();
        float xs[] = {x};
        float ys[] = {y};
        // All phases of one call run inside a single task, so no other queued task can come
        // between the begin and the end of a tap.
        for (TouchPhase phase : phases) {
            switch (phase) {
            case TouchPhase::Begin:
                view->handleTouchesBegin(1, &id, xs, ys);
                break;
            case TouchPhase::Move:
                view->handleTouchesMove(1, &id, xs, ys);
                break;
            case TouchPhase::End:
                view->handleTouchesEnd(1, &id, xs, ys);
                break;
            }
        }
    });
}

float coordinate(const std::string& word) {
    return static_cast<float>(utils::atof(word.c_str()));
}

// Starts at 1 because words[0] is the directive itself. The callers check the number of words
// first, so a true result covers each coordinate they go on to read.
bool allNumbers(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
        if (!console::isFloat(words[i])) {
            return false;
        }
    }
    return true;
}

intptr_t newTouchId() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return static_cast<intptr_t>(std::rand());
}

} // namespace

// An empty argument or an unknown directive gets no text back, only the prompt.
void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendText(fd, kTouchHelp);
        return;
    }
    const std::vector<std::string> words = console::split(args, ' ');
    if (words.empty()) {
        return;
    }
    if (words[0] == "tap") {
        commandTouchTap(fd, words);
    } else if (words[0] == "swipe") {
        commandTouchSwipe(fd, words);
    }
}

void Console::commandTouchTap(int fd, const std::vector<std::string>& words) {
    if (words.size() != kTapWords || !allNumbers(words)) {
        sendText(fd, kTouchInvalidReply);
        return;
    }
    const float x = coordinate(words[1]);
    const float y = coordinate(words[2]);
    // Stored before the touch is queued, so the task finds the new id when it runs.
    _simulatedTouchId.store(newTouchId());
    queueTouch(Director::getInstance()->getScheduler(), &_simulatedTouchId, {TouchPhase::Begin, TouchPhase::End}, x, y);
}

void Console::commandTouchSwipe(int fd, const std::vector<std::string>& words) {
    if (words.size() != kSwipeWords || !allNumbers(words)) {
        sendText(fd, kTouchInvalidReply);
        return;
    }
    const float x1 = coordinate(words[1]);
    const float y1 = coordinate(words[2]);
    const float x2 = coordinate(words[3]);
    const float y2 = coordinate(words[4]);
    const float dx = std::fabs(x1 - x2);
    const float dy = std::fabs(y1 - y2);
    // Written as a negated "within the limit" so that a distance that is not a number is refused
    // as well: each comparison with NaN is false. At the limit of 16384 the loop below queues
    // 16383 moves.
    if (!(dx <= kMaxSwipeDistance && dy <= kMaxSwipeDistance)) {
        sendText(fd, kTouchInvalidReply);
        return;
    }
    _simulatedTouchId.store(newTouchId());
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::atomic<intptr_t>* touchId = &_simulatedTouchId;

    // Begin, moves and end are separate tasks, queued in the order in which the window has to see
    // them.
    queueTouch(scheduler, touchId, {TouchPhase::Begin}, x1, y1);
    float x = x1;
    float y = y1;
    // Whole steps along the longer axis (y on a tie), the other axis in
    // proportion; a coordinate whose start and end are equal stays.
    const bool xLeads = dx > dy;
    // References, so that stepping lead and other changes x and y themselves and one loop serves
    // both directions. The start, end and distance values below are swapped in the same way.
    float& lead = xLeads ? x : y;
    float& other = xLeads ? y : x;
    const float leadStart = xLeads ? x1 : y1;
    const float leadEnd = xLeads ? x2 : y2;
    const float otherStart = xLeads ? y1 : x1;
    const float otherEnd = xLeads ? y2 : x2;
    const float leadDistance = xLeads ? dx : dy;
    const float otherDistance = xLeads ? dy : dx;
    // From (0,0) to (4,2) x leads and y moves 0.5 per step. remaining runs through 4, 3 and 2,
    // which queues moves to (1,0.5), (2,1) and (3,1.5), and the end follows at (4,2). A distance
    // of one or less queues no move, so the division never sees a zero leadDistance.
    for (float remaining = leadDistance; remaining > 1.0f; remaining -= 1.0f) {
        const float step = otherDistance / leadDistance;
        lead += leadEnd > leadStart ? 1.0f : -1.0f;
        if (otherEnd > otherStart) {
            other += step;
        } else if (otherEnd < otherStart) {
            other -= step;
        }
        queueTouch(scheduler, touchId, {TouchPhase::Move}, x, y);
    }
    // Uses the exact end point and not the stepped one, so fractions of a step and rounding in the
    // sums do not shift where the touch ends.
    queueTouch(scheduler, touchId, {TouchPhase::End}, x2, y2);
}

// ---- upload ----

void Console::commandUpload(int fd) {
    // Fetched at the first upload and kept, so a writable path changed later has no effect here.
    static const std::string writablePath = FileUtils::getInstance()->getWritablePath();

    std::string name;
    // parseCommand has already taken "upload" and the space behind it, so the first byte here
    // belongs to the name. The space that ends the name is consumed too, which leaves the socket
    // at the first data byte.
    while (name.size() < kUploadNameBytes) {
        char byte = 0;
        if (receiveByte(fd, &byte) != 1) {
            break;
        }
        if (byte == ' ') {
            break;
        }
        // A name from outside never steers the path: no separators, no
        // zero byte, no special names.
        if (byte == '\0' || std::memchr(kInvalidFilenameChars, byte, sizeof kInvalidFilenameChars)) {
            sendTextWithZero(fd, kUploadInvalidNameReply);
            return;
        }
        name += byte;
    }
    // An empty name would leave just the directory, and the two dot names are directories
    // themselves, so none of them can name a file to write.
    if (name.empty() || name == "." || name == "..") {
        sendTextWithZero(fd, kUploadInvalidNameReply);
        return;
    }

    const std::string path = FileUtils::getInstance()->getSuitableFOpen(writablePath + name);
    // Mode "wb" empties an existing file of that name before any data has been read.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        sendTextWithZero(fd, kUploadCannotCreateReply);
        return;
    }
    for (;;) {
        char group[kUploadGroupBytes];
        bool more = false;
        // Reads the data in groups of four up to the line feed. For "QUJD\n" the first read
        // returns 4 with more set and decodes to "ABC"; the second meets the line feed at once,
        // returns 0 and ends the loop. A last group of fewer than four characters leaves more
        // false and is not written.
        const ssize_t read = readBytes(fd, group, sizeof group, &more);
        if (read <= 0 || !more) {
            break;
        }
        unsigned char* decoded = nullptr;
        const int decodedLength =
            base64Decode(reinterpret_cast<const unsigned char*>(group), sizeof group, &decoded);
        // A length of zero or less writes nothing for this group, and the loop goes on with the
        // next one.
        for (int i = 0; i < decodedLength; ++i) {
            std::fputc(decoded[i], file);
        }
        // The decoder hands over a buffer for each group, so it is released in every round; free
        // accepts the null pointer that decoded starts with.
        std::free(decoded);
    }
    std::fclose(file);
}

} // namespace tess
