// Whether the account's camera list holds a camera edit whose answer was
// lost: the listed record must bear every field sent, its parameters member
// by member; what the list does not carry is not counted against it.
#include "app/account/CameraEditHeld.h"

#include "app/common/QelUtils.h"

#include <gtest/gtest.h>

namespace camera_edit_held_test {

// The edit as the editors send it: the record's fields, the parameters as
// JSON text.
const char* const kEdit =
    R"({"cameraId":107,"name":"Porch","username":"admin","password":"p4ss","rtsp_port":554,"hub_id":-1,)"
    R"("parameters":"{\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":true,\"video_save_local\":0}\n"})";

TEST(CameraEditHeldTest, AListedCameraBearingEveryFieldSentHoldsTheEdit) {
    struct Case {
        const char* name;
        const char* cameras; // the list's array
        bool held;
    } cases[] = {
        {"every field as sent, the parameters in another order and with more members",
         R"([{"id":106,"name":"Garage"},{"id":107,"name":"Porch","username":"admin","password":"p4ss","rtsp_port":554,
            "hub_id":-1,"parameters":"{\"video_save_local\":0,\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":true,\"firmware\":\"2.1\"}"}])",
         true},
        {"a list that carries no password and the port as a real",
         R"([{"id":107,"name":"Porch","rtsp_port":554.0,
            "parameters":"{\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":true,\"video_save_local\":0}"}])",
         true},
        {"the name as it was", R"([{"id":107,"name":"Front","rtsp_port":554,
            "parameters":"{\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":true,\"video_save_local\":0}"}])",
         false},
        {"a parameter as it was", R"([{"id":107,"name":"Porch",
            "parameters":"{\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":false,\"video_save_local\":0}"}])",
         false},
        {"a parameter sent that the list lacks", R"([{"id":107,"name":"Porch",
            "parameters":"{\"cameraIP\":\"192.168.1.20\",\"e2ee_storage\":true}"}])",
         false},
        {"a record without parameters", R"([{"id":107,"name":"Porch"}])", false},
        {"the camera no longer listed", R"([{"id":106,"name":"Garage"}])", false},
        {"an empty list", "[]", false},
        {"no list", "{}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(account::listHoldsCameraEdit(QelUtils::getJsonFromString(c.cameras), kEdit), c.held) << c.name;
    }
}

TEST(CameraEditHeldTest, AnEditWithoutACameraIdIsNeverHeld) {
    const MYJson::Value cameras = QelUtils::getJsonFromString(R"([{"id":0,"name":"New","parameters":"{}"}])");
    for (const char* edit : {R"({"name":"New","parameters":"{}"})", R"({"cameraId":0,"name":"New","parameters":"{}"})",
                             "not json"}) {
        EXPECT_FALSE(account::listHoldsCameraEdit(cameras, edit)) << edit;
    }
}

} // namespace camera_edit_held_test
