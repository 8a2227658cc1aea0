// The notification settings and message answers on the wire, byte for byte
// against python3's compact sorted JSON with a line feed, the option sets'
// inner texts included.
#include "app/alerts/NewsAnswers.h"
#include "app/alerts/NotificationOptions.h"

#include "app/common/Globals.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace notificationbodiestest {

// Joins the lines of several expressions into one string, so a test can compare several bodies in
// a single check. c() ends each text with a line feed, and where c() is nested the inner line feed
// becomes part of the inner text, escaped by the outer dump. The sets inside a save request must
// therefore end in a line feed too.
std::string python(const std::vector<std::string>& expressions) {
    std::string script = "import json,sys\n"
                         "def c(v): return json.dumps(v,sort_keys=True,separators=(',',':'))+'\\n'\n";
    for (const std::string& expression : expressions) {
        script += "sys.stdout.write(" + expression + ")\n";
    }
    const tess::test::RunResult result = tess::test::runPython(script);
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

TEST(NotificationBodiesTest, TheRequestAndTheSaveAreCompactSortedJsonWithTheSetsAsTexts) {
    // The save body is expected without "pushInfo" below, and that is checked with this token
    // empty.
    ASSERT_TRUE(tokenOfDevice.empty()) << "nothing on the desktop sets a push token";
    // The probe: master on, "When" by the arm status, 15 minutes, push
    // motion and arm on, every alert off.
    alerts::NotificationValues probe;
    probe.activated = true;
    probe.when = 1;
    probe.interval = 15;
    // The array order is motion, sound, sensor, device, arm, so this value must give motion 1 and
    // arm 1 on the wire. The flags of the sets go out as 0 and 1, while "activated" stays a JSON
    // true or false.
    probe.push = {true, false, false, false, true};
    alerts::NotificationValues everything;
    // "activated" and "when" are left alone here, so the expected False and 0 also pin the
    // defaults of the struct.
    everything.interval = 60;
    everything.push.fill(true);
    everything.alert = {false, true, true, true, false};

    const std::string made = alerts::optionsRequest() + alerts::saveRequest(probe) + alerts::saveRequest(everything);
    const std::string expected = python({
        "c({'alert_option':True,'push_option':True,'notification_option':True})",
        "c({'alertOption':c({'motion':0,'sound':0,'sensor':0,'device':0,'arm':0}),"
        "'pushOption':c({'motion':1,'sound':0,'sensor':0,'device':0,'arm':1}),"
        "'notificationOption':c({'activated':True,'when':1,'interval':15})})",
        "c({'alertOption':c({'motion':0,'sound':1,'sensor':1,'device':1,'arm':0}),"
        "'pushOption':c({'motion':1,'sound':1,'sensor':1,'device':1,'arm':1}),"
        "'notificationOption':c({'activated':False,'when':0,'interval':60})})",
    });
    EXPECT_EQ(made, expected);
    EXPECT_EQ(alerts::saveRequest(probe).find("pushInfo"), std::string::npos);
}

TEST(NotificationBodiesTest, AMessageAnswerIsAnArrayHoldingOneObject) {
    const std::string made =
        alerts::newsAnswer(7, "later") + alerts::newsAnswer(0, "ok") + alerts::newsAnswer(-3, "done");
    EXPECT_EQ(made, python({"c([{'news_id':7,'action':'later'}])", "c([{'news_id':0,'action':'ok'}])",
                            "c([{'news_id':-3,'action':'done'}])"}));
    // The literal pins the key order without python: "action" comes before "news_id" although the
    // expression above names them the other way round.
    EXPECT_EQ(alerts::newsAnswer(7, "later"), "[{\"action\":\"later\",\"news_id\":7}]\n");
}

} // namespace notificationbodiestest
