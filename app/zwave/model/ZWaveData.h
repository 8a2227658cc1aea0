// The Z-Wave model: the in-memory copy of the account's Z-Wave installation
// (controllers, devices with their live values, the server's icon and model
// catalogues) and the device-class table.
//
// One instance, `getInstance()`, made at start-up (the shell's network set-up
// calls the registry entry the Z-Wave area fills), so that it subscribes to
// its commands on the server-frame bus before any screen and takes each of
// their frames first. It is filled from server frames only (ZWaveIntake.cpp)
// and nothing of it is stored on disk. Lookups scan their list from the front and hand out copies; a miss is
// the value-initialised record, told by id 0. The lists are the model's
// own: the screens read them through const accessors, and change the device
// list only through three edits (the inclusion screen's new device, a saved
// device's settings, a device the hub removed).
//
// Value tree: a device's `parameters` carries its values under "classes" /
// instance / command class / index, each key the number in decimal text
// ("1", "37", "0"); the node there is the hub's description of one value
// ("type", "value", "label", the address, list "items" ...). A node without
// "type" counts as absent.
//
// What it sends (command, "{}" or a compact JSON object, AES, to the
// server) goes through the session seam (app/net/Session.h); its boxes and
// the busy overlay through its screen (ZWaveScreen.h).
//
// The tiles and panels do not read the frames: once the model has stored a
// value push it tells the views that watch it (watchValues), in the order
// they began watching, within the same delivery; a sign-in reply or a
// device reply that changes which devices there are, or their names, is
// told to the views that watch the list (watchDevices).
//
// Main thread only: the bus delivers frames there and the screens read the
// model there. No lock. The process-wide instance lives until the program
// ends; tests make models of their own on buses of their own.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Reply.h"
#include "app/zwave/model/ZWaveWatchers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TiXmlDocument;

namespace zwave {
class ZWaveScreen;
}

class ZWaveData {
public:
    // The type of a value a scene sets or a trigger tests. Other numbers
    // occur in the server's descriptors and are compared for equality only.
    enum ValueType : int {
        VALUE_BOOL = 0,  // on/off
        VALUE_UINT = 1,  // unsigned integer (a byte on the device)
        VALUE_FLOAT = 2, // floating point
        VALUE_LIST = 4,  // one of the texts of the value node's "items"
    };

    // One Z-Wave device (node). Keys of the server's device object in
    // brackets; "custom config" and "parameters" are JSON texts in it.
    struct t_ZWaveDevice {
        uint32_t id = 0;           // "id"; 0 marks the empty record
        uint32_t accountId = 0;    // "account_id"
        uint32_t addrId = 0;       // "addr_id": the hub's address id, destination of device frames
        uint32_t hubId = 0;        // "hub_id"
        uint32_t controllerId = 0; // "controller_id"
        uint32_t homeId = 0;       // "home_id": the Z-Wave network's home id
        uint32_t nodeId = 0;       // "node_id"
        MYJson::Value customConfig;   // "custom_config" parsed, whole
        uint32_t icon = 0;            // custom config "icon": picks the tile
        std::vector<uint32_t> models; // custom config "models": one panel each, in order
        uint8_t sensorType = 0;       // custom config "sensor_type" (low 8 bits)
        std::string name;             // "name"
        MYJson::Value parameters;     // "parameters" parsed, with the value tree "classes"
        uint32_t manufacturerId = 0;  // parameters "manufacturerId" (hexadecimal text)
        uint32_t productType = 0;     // parameters "productType" (hexadecimal text)
        uint32_t productId = 0;       // parameters "productId" (hexadecimal text)
        bool isController = false;    // parameters "isController"
        bool isAddingNode = false;    // parameters "isAddingNode"
        uint32_t deviceType = 0;      // parameters "deviceType"
        uint32_t role = 0;            // parameters "role"
        uint32_t nodeType = 0;        // parameters "nodeType"
        std::string deviceTypeName;   // parameters "deviceTypeName"
        std::string roleName;         // parameters "roleName"
        std::string nodeTypeName;     // parameters "nodeTypeName"
    };

    // One Z-Wave controller, held by one of the account's hubs.
    struct t_ZWaveController {
        uint32_t id = 0;          // "id"
        uint32_t accountId = 0;   // "account_id"
        uint32_t addrId = 0;      // "addr_id": the hub's address id
        uint32_t homeId = 0;      // "home_id"
        uint32_t hubId = 0;       // "hub_id"
        std::string hubName;      // "hub_name"
        std::string name;         // "name"
        MYJson::Value parameters; // "parameters" (JSON text) parsed; null or empty when it was not JSON
    };

    // One icon of the server's catalogue.
    struct t_ZWaveIcon {
        uint32_t id = 0;
        std::string name;
    };

    // One value a scene can set, from a catalogue model's "parameters" item.
    struct t_ZWaveSceneConfig {
        uint32_t modelId = 0;
        std::string modelName;
        std::string valueName;  // item "valueName"
        MYJson::Value scene;    // item "scene", whole
        uint8_t instance = 0;   // "scene" "instance" (low 8 bits)
        uint8_t classId = 0;    // "scene" "classId" (low 8 bits)
        uint8_t index = 0;      // "scene" "index" (low 8 bits)
        ValueType valueType = VALUE_BOOL; // "scene" "valueType"
    };

    // One value a trigger can test.
    struct t_ZWaveTriggerConfig {
        uint32_t modelId = 0;
        std::string modelName;
        std::string valueName; // item "valueName"
        MYJson::Value trigger; // item "trigger", whole
    };

    // One model (control panel kind) of the server's catalogue.
    struct t_ZWaveModel {
        uint32_t id = 0;
        std::string name;
        std::vector<uint32_t> mutex; // model ids that exclude this one
        std::vector<t_ZWaveSceneConfig> sceneConfigs;
        std::vector<t_ZWaveTriggerConfig> triggerConfigs;
    };

    // One row of the device-class table.
    struct t_ClassIds {
        std::string parentKind;     // "Generic" for a specific-class row, else empty
        std::string kind;           // "Generic", "Role", "DeviceType" or "Specific"
        uint32_t genericKey = 0;    // the enclosing generic class's key (specific rows), else 0
        uint32_t key = 0;           // the element's key
        std::string commandClasses; // "command_classes" as written, or empty
    };

    // The resource the class table is read from.
    static constexpr const char* kClassFile = "zwave_device/config/device_classes.xml";

    // ----- The one instance -------------------------------------------------

    // The model; the first call makes it on the session's bus (and so
    // subscribes there and loads the class table).
    static ZWaveData* getInstance();
    static ZWaveData* m_instance;

    // A model on the given bus (null: on none; frames reach it only through
    // onServerFrameEvent): logs, subscribes to the commands it takes in,
    // reads the class table from kClassFile through the file utilities
    // (missing or broken: an empty table). The process-wide one is
    // getInstance's; tests make their own and may put one in m_instance for
    // the time of a test.
    explicit ZWaveData(qel::EventCustonListenerManager* bus);
    // Its subscriptions end with it.
    ~ZWaveData();
    ZWaveData(const ZWaveData&) = delete;
    ZWaveData& operator=(const ZWaveData&) = delete;

    // ----- Lookups (copies; a miss gives the empty record) --------------------

    // The "value" of parameters "classes" [instance] [classId] [index] when
    // that node exists and has "type"; null otherwise.
    static MYJson::Value getValue(MYJson::Value parameters, uint8_t instance, uint8_t classId, uint8_t index);
    // The same on the parameters of the instance's device of that id (null
    // when it holds none).
    static MYJson::Value getValue(uint32_t deviceId, uint8_t instance, uint8_t classId, uint8_t index);

    std::vector<t_ZWaveDevice> getDeviceList() const;
    t_ZWaveDevice getDeviceInfoFromDeviceId(uint32_t deviceId) const;
    bool getIsDevice(uint32_t deviceId) const;
    t_ZWaveController getControllerInfoFromControllerId(uint32_t controllerId) const;
    // Home id first, address id second.
    t_ZWaveController getControllerInfoFromHomeIdAndAddId(uint32_t homeId, uint32_t addrId) const;
    t_ZWaveIcon getIconInfoFromIconId(uint32_t iconId) const;
    t_ZWaveModel getModelInfoFromModelId(uint32_t modelId) const;
    // The model's first trigger descriptor, or the empty one.
    t_ZWaveTriggerConfig getTriggerConfigInfo(uint32_t modelId) const;

    // True once a device list has come since the last sign-in: a sign-in
    // reply carrying "zwaveDeviceList", or a whole-list reply to 150.
    // `clear` resets it. Screens that remove devices wait for it.
    bool hasDeviceList() const { return m_hasDeviceList; }
    // What the model held before a sign-in emptied it, for the views that
    // keep what they showed meanwhile (an editor's rows, the home page's
    // tiles): while the device list is unknown, the device of that id in
    // the last list held, with the value pushes, single device replies and
    // screens' edits taken in since (another user's sign-in keeps none);
    // until the model catalogue a sign-in asks for comes, the model of that
    // id in the catalogue held before. Null otherwise.
    const t_ZWaveDevice* lastKnownDevice(uint32_t deviceId) const;
    const t_ZWaveModel* lastKnownModel(uint32_t modelId) const;
    // The devices as last known: the list itself once known (or when none
    // was held), else the last list held.
    const std::vector<t_ZWaveDevice>& lastKnownDevices() const;
    // The device of that id among them, or the empty record.
    t_ZWaveDevice deviceAsLastKnown(uint32_t deviceId) const;

    // ----- Frame intake (ZWaveIntake.cpp) ------------------------------------

    // Sign-in replies (16, 17, 18), the Z-Wave push (144), the replies 149,
    // 150, 160 and 161; every other frame is ignored. What the bus hands the
    // model's subscriptions, for a frame handed over by other means.
    void onServerFrameEvent(EventCustonServerFrame* frame);
    // Empties the controllers, devices, models and icons; the class table
    // and the command-class set stay.
    void clear();
    // Each appends one record per element of an array (anything else: nothing).
    void initControllerList(MYJson::Value list);
    // updateDevice(element "id", element) for each element, in order: the
    // list comes out reversed (new devices go to the front). In time linear
    // in the two lists, unless the model holds several records of one id.
    void initDeviceList(MYJson::Value list);
    void initIconList(MYJson::Value list);
    void initModelList(MYJson::Value list);
    // Removes the device of that id and, when the object describes a node
    // worth listing (its "classes" not empty, not node 1, not being added),
    // puts the record built from it where the device was (at the front
    // when it was not there).
    void updateDevice(uint32_t deviceId, MYJson::Value device);
    // Removes every device of that id; the position it had, cut to 8 bits
    // (the last one's with several), 0 when there was none.
    uint8_t deleteDevice(uint32_t deviceId);

    // The screen its boxes and overlay go to; null: the live one. Not owned.
    void setScreen(zwave::ZWaveScreen* screen);

    // ----- The views that watch it ---------------------------------------------

    // The handler is called with each value push ("type" 2) once the model
    // has stored it, until the token goes.
    [[nodiscard]] zwave::Watch watchValues(zwave::ValueWatchers::Handler handler);
    // How many views watch it now.
    [[nodiscard]] size_t watcherCount() const { return m_valueWatchers.size(); }
    // The handler is called (with an empty object) each time a sign-in reply
    // (16, 17, 18) or a device reply (150) has changed which devices the
    // account has, or what they are called, until the token goes. While the
    // device list is unknown (a sign-in reply without it) a device counts as
    // there: nothing is told until a list comes.
    [[nodiscard]] zwave::Watch watchDevices(zwave::ValueWatchers::Handler handler);

    // ----- Scene and trigger descriptors (ZWaveDescriptors.cpp) ------------------

    // The ids of a "mutex" text (a JSON array); empty for anything else.
    static std::vector<uint32_t> genMutex(const std::string& text);
    // One descriptor per item of a "parameters" text (a JSON array) whose
    // "scene" (or "trigger") is an object, in item order; each other item
    // logs "error not is Object".
    static std::vector<t_ZWaveSceneConfig> genSceneConfigList(uint32_t modelId, const std::string& modelName,
                                                              const std::string& text);
    static std::vector<t_ZWaveTriggerConfig> genTriggerConfigList(uint32_t modelId, const std::string& modelName,
                                                                  const std::string& text);

    // ----- Device-class table (ZWaveClasses.cpp) ------------------------------------

    // One row per element of that name directly below the root.
    void parsingAnyXML(const std::string& name);
    // One row per inner-named element below each outer-named element below the root.
    void parsingSpecificXML(const std::string& outer, const std::string& inner);
    // Merge the command classes of every matching row into m_commandClassSet.
    void readAny(uint32_t key, const std::string& kind);
    void readSpecific(uint32_t genericKey, uint32_t specificKey, const std::string& outerKind,
                      const std::string& innerKind);
    // Adds the hexadecimal texts to the set (sorted, no duplicates); a copy of it.
    std::vector<uint32_t> uniquee(std::vector<std::string> pieces);
    // Parses the text into m_classDocument and, when it parses, builds the
    // table from it (the constructor's step; also the fuzzer's).
    void loadClassTable(const std::string& text);

    // ----- The lists, read in place ------------------------------------------------------
    // References into the model: valid until the next frame or edit changes
    // that list (take a copy to keep one across them).

    const std::vector<t_ZWaveIcon>& iconList() const { return m_iconList; }
    const std::vector<t_ZWaveModel>& modelList() const { return m_modelList; }
    const std::vector<t_ZWaveController>& controllerList() const { return m_controllerList; }
    const std::vector<t_ZWaveDevice>& deviceList() const { return m_deviceList; }
    const std::vector<uint32_t>& commandClassSet() const { return m_commandClassSet; }
    const std::vector<t_ClassIds>& classIds() const { return m_classIds; }

    // ----- The screens' edits of the device list --------------------------------------

    // The inclusion screen's record of a device just added, at the back of
    // the list (the caller has checked that its id is not there yet).
    void appendDevice(t_ZWaveDevice device);
    // A saved device: the name, icon and panels of every device of that id
    // (the rest of its record stays). How many devices it changed.
    size_t applyDeviceSettings(uint32_t deviceId, const std::string& name, uint32_t icon,
                               const std::vector<uint32_t>& models);
    // A device the hub removed: the first device of that id leaves the
    // list. False when there was none.
    bool eraseFirstDevice(uint32_t deviceId);

private:
    std::vector<t_ZWaveIcon> m_iconList;             // the server's order
    std::vector<t_ZWaveModel> m_modelList;           // the server's order
    std::vector<t_ZWaveController> m_controllerList; // the server's order
    std::vector<t_ZWaveDevice> m_deviceList;         // see initDeviceList and updateDevice
    std::vector<uint32_t> m_commandClassSet;         // ascending, no duplicates; only grows
    std::unique_ptr<TiXmlDocument> m_classDocument;  // the parsed class file
    std::vector<t_ClassIds> m_classIds;              // Generic, Role, DeviceType, then Specific rows

    // Removes every device of that id; the full index of the last one, 0
    // when there was none.
    size_t removeDevice(uint32_t deviceId);
    // The first device of that id, or null: by an index of the list's ids,
    // made again after the list has changed (a lookup per tile of a home
    // page of thousands of devices stays a constant cost).
    const t_ZWaveDevice* findDevice(uint32_t deviceId) const;
    // Every change of which devices m_deviceList holds, or where, calls it.
    void devicesMoved() { m_deviceAtValid = false; }
    mutable std::unordered_map<uint32_t, size_t> m_deviceAt; // id -> first position in m_deviceList
    mutable bool m_deviceAtValid = false;
    // The frames taken in, one handler each (ZWaveIntake.cpp): subscribed
    // to on the bus, or found for a frame handed over.
    struct Intake;
    static const Intake kIntake[];
    void subscribe(qel::EventCustonListenerManager* bus);
    void signInReply(const netlink::Reply& reply);
    void pushReply(const netlink::Reply& reply);
    void push(const MYJson::Value& push);
    void valueChange(const MYJson::Value& push);
    void devicesReply(const netlink::Reply& reply);
    void controllersReply(const netlink::Reply& reply);
    void iconsReply(const netlink::Reply& reply);
    void modelsReply(const netlink::Reply& reply);
    // The overlay removed; false (with the offline box) unless "status" is 1.
    bool acceptReply(const netlink::Reply& reply);
    // A whole list from a reply's member, when the reply has it.
    template <typename List>
    void replaceList(const MYJson::Value& reply, const char* key, List& list,
                     void (ZWaveData::*init)(MYJson::Value));
    // What the views show of each device from its record (id, name, tile
    // icon, panels, alarm type), in list order: what a reply is compared by
    // before its watchers are told.
    struct RolledDevice {
        uint32_t id = 0;
        std::string name;
        uint32_t icon = 0;
        std::vector<uint32_t> models;
        uint8_t sensorType = 0;
        bool operator==(const RolledDevice& other) const {
            return id == other.id && name == other.name && icon == other.icon && models == other.models &&
                   sensorType == other.sensorType;
        }
    };
    using DeviceRoll = std::vector<RolledDevice>;
    DeviceRoll deviceRoll() const;
    // Tells the device watchers when the list is no longer as it was; while
    // the list is unknown (hasDeviceList false) it tells nothing.
    void tellIfDevicesChanged(const DeviceRoll& before);
    // One request to the server; false when the link refused it.
    bool send(uint8_t cmd, const std::string& payload);
    zwave::ZWaveScreen& screen() const;

    zwave::ZWaveScreen* m_screen = nullptr; // not owned; null: the live one
    bool m_hasDeviceList = false;
    std::vector<t_ZWaveDevice> m_lastKnownDevices; // see lastKnownDevice
    std::vector<t_ZWaveModel> m_lastKnownModels;
    int64_t m_signedInUser = 0; // the "userId" of the last sign-in
    // Runs the edit of m_deviceList on the last known devices instead.
    void editLastKnownDevices(const std::function<void()>& edit);
    zwave::ValueWatchers m_valueWatchers;
    zwave::ValueWatchers m_deviceWatchers;
    netlink::Subscriptions m_subscriptions; // last: ended first
};

// The suggestions (display name, icon, models) for a generic device class,
// as a JSON array text; never empty.
std::string getConfigUI(uint32_t genericClass);
