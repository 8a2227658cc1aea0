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

// An add (no camera id) is held by a listed camera bearing its fields that
// the account did not show so when the add went.
TEST(CameraEditHeldTest, AnAddIsHeldByANewlyListedCameraBearingItsFields) {
    const MYJson::Value before = QelUtils::getJsonFromString(
        R"([{"id":106,"name":"Garage","parameters":"{\"cameraIP\":\"10.0.0.6\"}"},
            {"id":5000,"name":"Old shed","parameters":"{\"cameraIP\":\"10.0.0.8\"}"}])");
    const char* const add = R"({"cameraId":0,"name":"Gate","parameters":"{\"cameraIP\":\"10.0.0.9\"}"})";
    struct Case {
        const char* name;
        const char* cameras;
        bool held;
    } cases[] = {
        {"a new camera", R"([{"id":106,"name":"Garage","parameters":"{\"cameraIP\":\"10.0.0.6\"}"},
                              {"id":5001,"name":"Gate","parameters":"{\"cameraIP\":\"10.0.0.9\"}"}])", true},
        {"a deleted camera's id given to it", R"([{"id":5000,"name":"Gate","parameters":"{\"cameraIP\":\"10.0.0.9\"}"}])",
         true},
        {"the cameras as they were", R"([{"id":106,"name":"Garage","parameters":"{\"cameraIP\":\"10.0.0.6\"}"}])", false},
        {"a new camera with other fields", R"([{"id":5001,"name":"Gate","parameters":"{\"cameraIP\":\"10.0.0.1\"}"}])",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(account::listHoldsCameraEdit(QelUtils::getJsonFromString(c.cameras), add, before), c.held) << c.name;
    }
    // A camera bearing the fields already before: not the add.
    const MYJson::Value same = QelUtils::getJsonFromString(R"([{"id":7,"name":"Gate","parameters":"{\"cameraIP\":\"10.0.0.9\"}"}])");
    EXPECT_FALSE(account::listHoldsCameraEdit(same, add, same));
    EXPECT_FALSE(account::listHoldsCameraEdit(same, "not json", before));
}

} // namespace camera_edit_held_test
