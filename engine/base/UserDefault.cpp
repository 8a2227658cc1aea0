#include "engine/base/UserDefault.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/AtomicFile.h"
#include "engine/platform/linux/DamagedFile.h"
#include "engine/platform/linux/UserDirectories.h"

#include <tinyxml2.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tess {

namespace {

constexpr const char* kStoreFileName = "UserDefaults.plist";
constexpr const char* kLegacyFileName = "UserDefault.xml";

// One stored value and its kind.
struct Setting {
    enum class Kind { BOOL, INT, FLOAT, DOUBLE, STRING, DATA };
    Kind kind = Kind::INT;
    int64_t integer = 0; // BOOL (0 or 1) and INT
    double real = 0.0;   // FLOAT and DOUBLE
    std::string bytes;   // STRING and DATA
};

// A stored number or text as a Value, for its conversions. Integers wider
// than 32 bits keep their low part.
Value asValue(const Setting& s) {
    switch (s.kind) {
    case Setting::Kind::BOOL: return Value(s.integer != 0);
    case Setting::Kind::INT:
        return Value(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(s.integer))));
    case Setting::Kind::FLOAT:
    case Setting::Kind::DOUBLE: return Value(s.real);
    case Setting::Kind::STRING: return Value(s.bytes);
    case Setting::Kind::DATA: break;
    }
    return Value();
}

// Text read as a truth value: after blanks, a sign and zeros, "Y", "y",
// "T", "t" or a digit 1 to 9.
bool textAsBool(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\n\r");
    if (i == std::string::npos) {
        return false;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The folder of the settings file and its parents. The writer thread runs
// this, so it stays clear of FileUtils and its unguarded cache.
void makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0777);
    }
}

// The entries of a damaged settings file that come before the damage. The
// file as this store writes it puts every top-level key at the start of a
// line, after one tab, and escapes '<' inside values; the text cut before
// such a line and closed again reads when the damage lies further on. The
// longest prefix that reads is found by bisection, a few parses at most.
plist::Node entriesBeforeDamage(const std::string& bytes) {
    static const std::string kEntryStart = "\n\t<key>";
    static const std::string kClosing = "\n</dict>\n</plist>\n";
    std::vector<size_t> cuts;
    for (size_t at = bytes.find(kEntryStart); at != std::string::npos;
         at = bytes.find(kEntryStart, at + 1)) {
        cuts.push_back(at);
    }
    cuts.push_back(bytes.size());
    plist::Node best;
    best.kind = plist::Node::Kind::DICT;
    auto readsUpTo = [&](size_t cut, plist::Node* out) {
        const std::string text = bytes.substr(0, cuts[cut]) + kClosing;
        return plist::parse(text.data(), text.size(), out) && out->kind == plist::Node::Kind::DICT;
    };
    // Invariant: the prefix before cuts[low] reads (or low is -1), the one
    // before cuts[high] does not.
    long low = -1;
    long high = static_cast<long>(cuts.size());
    while (high - low > 1) {
        const long middle = low + (high - low) / 2;
        plist::Node parsed;
        if (readsUpTo(static_cast<size_t>(middle), &parsed)) {
            low = middle;
            best = std::move(parsed);
        } else {
            high = middle;
        }
    }
    return best;
}

// A save cut short (the program killed) leaves a whole copy of the file
// beside it; these go before the file is first read.
void reportRemovedTemporaries(size_t removed, const std::string& path) {
    if (removed > 0) {
        tess::log("UserDefault: removed %zu temporary copies of %s left by an unfinished save", removed,
                  path.c_str());
    }
}

// The values of this user, their file and the thread that saves them.
class SettingsService {
public:
    explicit SettingsService(std::string path) : _path(std::move(path)) { load(); }

    ~SettingsService() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        if (_writer.joinable()) {
            _writer.join();
        }
        save();
    }

    bool find(const std::string& key, Setting* out) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _values.find(key);
        if (it == _values.end()) {
            return false;
        }
        *out = it->second;
        return true;
    }

    void store(const std::string& key, Setting setting) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _values[key] = std::move(setting);
            changed();
        }
        _wake.notify_all();
    }

    void remove(const std::string& key) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_values.erase(key) == 0) {
                return;
            }
            changed();
        }
        _wake.notify_all();
    }

    // Saves the latest values unless they are on disk already.
    void save() {
        if (_refuseSaves) {
            return; // said once, when the file was found
        }
        std::lock_guard<std::mutex> ordered(_saveMutex);
        std::map<std::string, Setting> snapshot;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_generation == _savedGeneration) {
                return;
            }
            snapshot = _values;
            generation = _generation;
        }
        if (writeFile(snapshot)) {
            std::lock_guard<std::mutex> lock(_mutex);
            _savedGeneration = generation;
        } else {
            tess::log("UserDefault: could not write %s", _path.c_str());
        }
    }

private:
    // Called with _mutex held.
    void changed() {
        ++_generation;
        if (!_writer.joinable()) {
            _writer = std::thread([this] { writerLoop(); });
        }
    }

    void writerLoop() {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stopping) {
            if (_generation == _savedGeneration || _failedGeneration == _generation) {
                _wake.wait(lock);
                continue;
            }
            uint64_t attempted = _generation;
            lock.unlock();
            save();
            lock.lock();
            // A failed save is tried again with the next change, not in a loop.
            if (_savedGeneration != attempted) {
                _failedGeneration = attempted;
            }
        }
    }

    void load() {
        reportRemovedTemporaries(removeAbandonedTemporaries(_path), _path);
        std::string bytes;
        std::string reason;
        switch (readRegularFile(_path, &bytes, &reason)) {
        case FileRead::Missing: return;
        case FileRead::Unreadable:
            // Not read is not damaged: the file may be whole (a permission
            // mended later brings it back), so it stays where it is and
            // nothing is saved over it in this run.
            _refuseSaves = true;
            tess::log("UserDefault: %s cannot be read (%s); it is left as it is and no settings are "
                      "saved until the program starts again",
                      _path.c_str(), reason.c_str());
            return;
        case FileRead::Read: break;
        }
        plist::Node root;
        size_t salvaged = 0;
        if (!plist::parse(bytes.data(), bytes.size(), &root) || root.kind != plist::Node::Kind::DICT) {
            root = entriesBeforeDamage(bytes);
            salvaged = root.dict.size();
            std::string keptAs;
            if (!moveDamagedFileAside(_path, "UserDefault", &keptAs)) {
                // The file stays where it is; no save may replace it.
                _refuseSaves = true;
            } else {
                tess::log("UserDefault: %s is damaged; %zu settings read before the damage, the "
                          "file was kept as %s",
                          _path.c_str(), salvaged, keptAs.c_str());
            }
        }
        for (auto& [key, node] : root.dict) {
            Setting setting;
            switch (node.kind) {
            case plist::Node::Kind::BOOLEAN:
                setting.kind = Setting::Kind::BOOL;
                setting.integer = node.boolean ? 1 : 0;
                break;
            case plist::Node::Kind::INTEGER:
                setting.kind = Setting::Kind::INT;
                setting.integer = node.integer;
                break;
            case plist::Node::Kind::REAL:
                setting.kind = Setting::Kind::DOUBLE;
                setting.real = node.real;
                break;
            case plist::Node::Kind::STRING:
                setting.kind = Setting::Kind::STRING;
                setting.bytes = std::move(node.text);
                break;
            case plist::Node::Kind::DATA:
                setting.kind = Setting::Kind::DATA;
                setting.bytes = std::move(node.text);
                break;
            default: continue;
            }
            _values[key] = std::move(setting);
        }
        if (salvaged > 0 && !_refuseSaves) {
            // What was saved from the damaged file reaches a new file with
            // the next save, even when nothing else changes.
            ++_generation;
        }
    }

    bool writeFile(const std::map<std::string, Setting>& values) {
        if (_refuseSaves) {
            return false;
        }
        plist::Node root;
        root.kind = plist::Node::Kind::DICT;
        for (const auto& [key, setting] : values) {
            plist::Node node;
            switch (setting.kind) {
            case Setting::Kind::BOOL:
                node.kind = plist::Node::Kind::BOOLEAN;
                node.boolean = setting.integer != 0;
                break;
            case Setting::Kind::INT:
                node.kind = plist::Node::Kind::INTEGER;
                node.integer = setting.integer;
                break;
            case Setting::Kind::FLOAT:
            case Setting::Kind::DOUBLE:
                node.kind = plist::Node::Kind::REAL;
                node.real = setting.real;
                break;
            case Setting::Kind::STRING:
                node.kind = plist::Node::Kind::STRING;
                node.text = setting.bytes;
                break;
            case Setting::Kind::DATA:
                node.kind = plist::Node::Kind::DATA;
                node.text = setting.bytes;
                break;
            }
            root.dict.emplace_back(key, std::move(node));
        }
        makeFolders(_path.substr(0, _path.rfind('/') + 1));
        const std::string text = plist::serialize(root);
        return writeFileAtomically(_path, text.data(), text.size(), FileAccess::OwnerOnly);
    }

    const std::string _path;
    std::mutex _mutex; // guards everything below except _saveMutex and _writer's start
    std::map<std::string, Setting> _values;
    uint64_t _generation = 0;
    uint64_t _savedGeneration = 0;
    uint64_t _failedGeneration = UINT64_MAX;
    bool _stopping = false;
    bool _refuseSaves = false; // set by load only: a file not read, or damaged and not moved aside
    std::condition_variable _wake;
    std::thread _writer;
    std::mutex _saveMutex; // one save at a time, in the order taken
};

// Serialises the old-file step and each getter's read-convert-store.
std::recursive_mutex s_storeMutex;
// Lives with the instance; guarded by s_storeMutex.
std::unique_ptr<SettingsService> s_service;
bool s_exitHookInstalled = false;

SettingsService& service() {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    if (!s_service) {
        s_service = std::make_unique<SettingsService>(UserDefault::getStorePath());
    }
    return *s_service;
}

void saveAtExit() {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    s_service.reset();
}

// --- The old settings file ----------------------------------------------

void saveLegacyDocument(tinyxml2::XMLDocument* document) {
    tinyxml2::XMLPrinter printer(nullptr, false);
    document->Print(&printer);
    const std::string& path = UserDefault::getXMLFilePath();
    if (!writeFileAtomically(path, printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1))) {
        tess::log("UserDefault: could not write %s", path.c_str());
    }
}

// The entry of the key in the old file, with the document that holds it;
// null when there is none.
tinyxml2::XMLElement* getXMLNodeForKey(const char* key,
                                       std::unique_ptr<tinyxml2::XMLDocument>* document) {
    if (key == nullptr || !UserDefault::isXMLFileExist()) {
        return nullptr;
    }
    *document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    FileUtils* utils = FileUtils::getInstance();
    std::string text = utils ? utils->getStringFromFile(UserDefault::getXMLFilePath()) : "";
    if (text.empty()) {
        tess::log("can not read xml file");
        return nullptr;
    }
    (*document)->Parse(text.c_str(), text.size());
    tinyxml2::XMLElement* root = (*document)->RootElement();
    if (root == nullptr) {
        tess::log("read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* element = root->FirstChildElement();
    if (element == nullptr) {
        std::remove(UserDefault::getXMLFilePath().c_str());
        return nullptr;
    }
    for (; element != nullptr; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Name(), key) == 0) {
            return element;
        }
    }
    return nullptr;
}

void deleteNode(std::unique_ptr<tinyxml2::XMLDocument>* document, tinyxml2::XMLElement* element) {
    if (*document && element != nullptr) {
        (*document)->DeleteNode(element);
        saveLegacyDocument(document->get());
    }
    document->reset();
}

void deleteNodeByKey(const char* key) {
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* element = getXMLNodeForKey(key, &document);
    deleteNode(&document, element);
}

// The old entry's text, when the key has one with a first child node.
// An entry without one is removed at once.
struct LegacyEntry {
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* element = nullptr;
    const char* text = nullptr;
};

LegacyEntry findLegacy(const char* key) {
    LegacyEntry entry;
    entry.element = getXMLNodeForKey(key, &entry.document);
    if (entry.element != nullptr) {
        if (const tinyxml2::XMLNode* child = entry.element->FirstChild()) {
            entry.text = child->Value();
        } else {
            deleteNode(&entry.document, entry.element);
            entry.element = nullptr;
        }
    }
    return entry;
}

Setting makeInteger(Setting::Kind kind, int64_t value) {
    Setting s;
    s.kind = kind;
    s.integer = value;
    return s;
}

Setting makeReal(Setting::Kind kind, double value) {
    Setting s;
    s.kind = kind;
    s.real = value;
    return s;
}

Setting makeBytes(Setting::Kind kind, std::string bytes) {
    Setting s;
    s.kind = kind;
    s.bytes = std::move(bytes);
    return s;
}

} // namespace

UserDefault* UserDefault::_userDefault = nullptr;
std::string UserDefault::_filePath;
bool UserDefault::_isFilePathInitialized = false;

UserDefault::UserDefault() = default;
UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    if (_userDefault == nullptr) {
        initXMLFilePath();
        _userDefault = new (std::nothrow) UserDefault();
        if (!s_exitHookInstalled) {
            s_exitHookInstalled = std::atexit(saveAtExit) == 0;
        }
    }
    return _userDefault;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    delete _userDefault;
    _userDefault = nullptr;
    // Saves what is pending; the next instance reads the file afresh.
    s_service.reset();
}

UserDefault* UserDefault::sharedUserDefault() { return getInstance(); }
void UserDefault::purgeSharedUserDefault() { destroyInstance(); }

void UserDefault::initXMLFilePath() {
    if (!_isFilePathInitialized) {
        _filePath = linuxdirs::cacheDirectory() + kLegacyFileName;
        _isFilePathInitialized = true;
        reportRemovedTemporaries(removeAbandonedTemporaries(_filePath), _filePath);
    }
}

bool UserDefault::isXMLFileExist() {
    FileUtils* utils = FileUtils::getInstance();
    return utils != nullptr && utils->isFileExist(_filePath);
}

const std::string& UserDefault::getXMLFilePath() { return _filePath; }

bool UserDefault::createXMLFile() { return false; }

std::string UserDefault::getStorePath() { return linuxdirs::configDirectory() + kStoreFileName; }

// --- Getters -------------------------------------------------------------

bool UserDefault::getBoolForKey(const char* key) { return getBoolForKey(key, false); }
int UserDefault::getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
float UserDefault::getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
double UserDefault::getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
std::string UserDefault::getStringForKey(const char* key) { return getStringForKey(key, ""); }
Data UserDefault::getDataForKey(const char* key) { return getDataForKey(key, Data::Null); }

namespace {

// The first read of a key the old file still holds: its text converted by
// the getter's rule, stored through the type's own setter and removed from
// the old file. False when there is no such entry or the text does not
// convert (then the entry stays).
template <typename T, typename Convert, typename Store>
bool takeLegacy(UserDefault* self, const char* key, Convert convert, Store store, T* value) {
    LegacyEntry legacy = findLegacy(key);
    if (legacy.text == nullptr || !convert(legacy.text, value)) {
        return false;
    }
    store(*value);
    self->flush();
    deleteNode(&legacy.document, legacy.element);
    return true;
}

// The stored value of the key unless it is absent or a Data value.
bool findPlain(const char* key, Setting* out) {
    return service().find(key, out) && out->kind != Setting::Kind::DATA;
}

} // namespace

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    bool value = false;
    auto convert = [](const char* text, bool* out) { return *out = std::strcmp(text, "true") == 0, true; };
    if (takeLegacy(this, key, convert, [&](bool v) { setBoolForKey(key, v); }, &value)) {
        return value;
    }
    Setting s;
    if (!findPlain(key, &s)) {
        return defaultValue;
    }
    return s.kind == Setting::Kind::STRING ? textAsBool(s.bytes) : asValue(s).asBool();
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    int value = 0;
    auto convert = [](const char* text, int* out) { return *out = std::atoi(text), true; };
    if (takeLegacy(this, key, convert, [&](int v) { setIntegerForKey(key, v); }, &value)) {
        return value;
    }
    Setting s;
    return findPlain(key, &s) ? asValue(s).asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    float value = 0.0f;
    auto convert = [](const char* text, float* out) {
        return *out = static_cast<float>(std::atof(text)), true;
    };
    if (takeLegacy(this, key, convert, [&](float v) { setFloatForKey(key, v); }, &value)) {
        return value;
    }
    Setting s;
    return findPlain(key, &s) ? static_cast<float>(asValue(s).asDouble()) : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    double value = 0.0;
    auto convert = [](const char* text, double* out) { return *out = std::atof(text), true; };
    if (takeLegacy(this, key, convert, [&](double v) { setDoubleForKey(key, v); }, &value)) {
        return value;
    }
    Setting s;
    return findPlain(key, &s) ? asValue(s).asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    std::string value;
    auto convert = [](const char* text, std::string* out) { return *out = text, true; };
    if (takeLegacy(this, key, convert, [&](const std::string& v) { setStringForKey(key, v); },
                   &value)) {
        return value;
    }
    Setting s;
    return findPlain(key, &s) ? asValue(s).asString() : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    TESS_CHECK(key != nullptr, "the key is invalid", defaultValue);
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    Data value;
    auto convert = [](const char* text, Data* out) {
        unsigned char* decoded = nullptr;
        int length = base64Decode(reinterpret_cast<const unsigned char*>(text),
                                  static_cast<unsigned int>(std::strlen(text)), &decoded);
        if (decoded == nullptr) {
            return false;
        }
        out->fastSet(decoded, length);
        return true;
    };
    if (takeLegacy(this, key, convert, [&](const Data& v) { setDataForKey(key, v); }, &value)) {
        return value;
    }
    Setting s;
    if (!service().find(key, &s) || s.kind != Setting::Kind::DATA) {
        return defaultValue;
    }
    value.copy(reinterpret_cast<const unsigned char*>(s.bytes.data()),
               static_cast<int64_t>(s.bytes.size()));
    return value;
}

// --- Setters -------------------------------------------------------------

namespace {
// Every write first drops the key's entry from the old file.
void storeSetting(const char* key, Setting setting) {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    deleteNodeByKey(key);
    service().store(key, std::move(setting));
}
} // namespace

void UserDefault::setBoolForKey(const char* key, bool value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    storeSetting(key, makeInteger(Setting::Kind::BOOL, value ? 1 : 0));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    storeSetting(key, makeInteger(Setting::Kind::INT, value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    storeSetting(key, makeReal(Setting::Kind::FLOAT, static_cast<double>(value)));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    storeSetting(key, makeReal(Setting::Kind::DOUBLE, value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    storeSetting(key, makeBytes(Setting::Kind::STRING, std::string(value.c_str())));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    TESS_CHECK(key != nullptr, "the key is invalid");
    std::string bytes;
    if (!value.isNull()) {
        bytes.assign(reinterpret_cast<const char*>(value.getBytes()),
                     static_cast<size_t>(value.getSize()));
    }
    storeSetting(key, makeBytes(Setting::Kind::DATA, std::move(bytes)));
}

void UserDefault::flush() {
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    service().save();
}

void UserDefault::deleteValueForKey(const char* key) {
    if (key == nullptr) {
        tess::log("the key is invalid");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(s_storeMutex);
    service().remove(key);
    flush();
}

} // namespace tess
