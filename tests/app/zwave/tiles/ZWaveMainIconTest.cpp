// The tile base's queries that build no widget: the icons the device
// settings may offer (the whole catalogue, in its order, for any device)
// and the factory's answer for a device the model does not hold.
#include "app/zwave/tiles/ZWaveMainIcon.h"

#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>

// Named, not anonymous: the test files of a program are built together.
namespace main_icon_test {

TEST(ZWaveMainIconTest, EveryCatalogueIconIsOfferedInCatalogueOrderForAnyDevice) {
    zwavetest::ScopedModel scoped;
    MYJson::Value devices(MYJson::arrayValue);
    devices.append(zwavetest::deviceObject(7001, 2));
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["zwaveDeviceList"] = devices;
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
    ASSERT_TRUE(scoped.model.getIsDevice(7001));

    EXPECT_TRUE(ZWaveMainIcon::getSupportIconList(7001).empty()) << "an empty catalogue";
    EXPECT_TRUE(ZWaveMainIcon::getAdditionalSupportIconList(7001, {16, 32}).empty());

    scoped.deliver(FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES,
                   R"({"status":1,"icons":[{"id":8,"name":"Motion"},{"id":1,"name":"Switch"},)"
                   R"({"id":99,"name":"Other"},{"id":8,"name":"Motion again"}]})");
    const std::vector<uint32_t> catalogue{8, 1, 99, 8};
    EXPECT_EQ(ZWaveMainIcon::getSupportIconList(7001), catalogue);
    EXPECT_EQ(ZWaveMainIcon::getSupportIconList(4242), catalogue) << "a device the model does not hold";
    EXPECT_EQ(ZWaveMainIcon::getAdditionalSupportIconList(7001, {}), catalogue);
    EXPECT_EQ(ZWaveMainIcon::getAdditionalSupportIconList(0, {16, 32}), catalogue);
    EXPECT_TRUE(ZWaveMainIcon::isSupportIcon(12345, MYJson::Value()));
    EXPECT_TRUE(ZWaveMainIcon::isAdditionalSupportIcon(0, {}));
}

TEST(ZWaveMainIconTest, NoTileForADeviceTheModelDoesNotHold) {
    zwavetest::ScopedModel scoped;
    EXPECT_EQ(ZWaveMainIcon::getZWaveMainIcon(7001), nullptr);
    EXPECT_EQ(ZWaveMainIcon::getZWaveMainIcon(0), nullptr);
    EXPECT_TRUE(ZWaveMainIcon::getZWaveMainIconVector().empty());
}

} // namespace main_icon_test
