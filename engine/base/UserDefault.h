// The persistent settings store: typed values (bool, int, float, double,
// string, Data) under plain text keys, kept across runs.
//
// The values live in one per-user XML property list,
// $XDG_CONFIG_HOME/Tessaview/UserDefaults.plist (mode 0600), replaced
// atomically. Every set reaches the file without a flush: a writer thread
// saves changes as they come, and destroyInstance and the end of the
// process save what is pending. flush() saves at once, on the caller's
// thread.
//
// A save the program did not finish (killed before the rename) leaves a
// whole copy of the settings beside the file; those copies are deleted
// before the file is first read, the old file's likewise.
//
// A settings file that does not read is never replaced unseen: it is moved
// aside (a name with the time, see engine/platform/linux/DamagedFile.h) with
// one log line before anything is saved, and the entries that come before
// the damage are kept and saved again. When it cannot be moved aside, the
// run keeps its settings in memory and saves none. A file that is there but
// cannot be opened or read (no permission, a folder, a FIFO or another
// file that is not a regular one, which is never waited on) is no damaged
// file: it stays as it is, one log line says so, and the run keeps its
// settings in memory and saves none.
//
// Settings of an older version in "UserDefault.xml" (in the caches folder,
// $XDG_CACHE_HOME/Tessaview/) move over key by key: the first read of a key
// found there converts its text with that getter's rule, stores it here and
// removes it from the old file; the first write of a key removes it there.
// Once that file holds nothing it is deleted. It is never created.
//
// Secrets do not belong here: use SecretStore.
//
// Threads: every operation may be called from any thread (one lock guards
// the values and the old file). A getter of a key that holds another kind
// converts where a conversion exists (numbers among themselves, text to a
// number, a number to its text); a Data value read as another kind, or
// another kind read as Data, answers the default.
#pragma once

#include "engine/base/Data.h"

#include <string>

namespace tess {

class UserDefault {
public:
    bool getBoolForKey(const char* key);
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    virtual float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    Data getDataForKey(const char* key);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    // Stores the text up to its first NUL byte.
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes every pending change to the file now.
    virtual void flush();
    // Removes the key (a null key logs "the key is invalid"), then flushes.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // The store, made on first use.
    static UserDefault* getInstance();
    // Saves what is pending and deletes the instance; the values stay.
    static void destroyInstance();
    static UserDefault* sharedUserDefault();
    static void purgeSharedUserDefault();

    // The old settings file.
    static bool isXMLFileExist();
    static const std::string& getXMLFilePath();
    // Never creates one: false.
    static bool createXMLFile();
    static void initXMLFilePath();

    // The settings file of this user.
    static std::string getStorePath();

protected:
    UserDefault();

private:
    static UserDefault* _userDefault;
    static std::string _filePath;
    static bool _isFilePathInitialized;
};

} // namespace tess
