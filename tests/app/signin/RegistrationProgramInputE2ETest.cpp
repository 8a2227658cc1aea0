// A double click on the registration page's buttons in the program as a
// user runs it against the fake back end, which answers at once: "Next"
// and "Submit" stand in one place on the page's two layers, so the second
// click of a double click on "Next" would land on "Submit" of the layer it
// brought up, and the second click on "Submit" on the box its answer
// brings up. Each acts once.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kInfoLayer = "RegisterScene: step 1 of the registration is shown";
constexpr const char* kCheckLayer = "RegisterScene: step 2 of the registration is shown";
const std::string kNoMatch = marks::messageBox("Email does not match");
const std::string kRegistered = marks::messageBox("Registration successful");
constexpr const char* kRegistration = "received 15 request";
} // namespace logged

class RegistrationProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void fill(Vec2 field, const std::string& text) {
        session.click(field);
        session.type(text);
    }
    tess::test::ProgramRunner& program() { return session.program(); }

    // Both buttons double-clicked, the clicks `apart`.
    void registerByDoubleClicks(std::chrono::milliseconds apart);

    ProgramSession session{home};
};

void RegistrationProgramE2ETest::registerByDoubleClicks(std::chrono::milliseconds apart) {
    ASSERT_TRUE(session.startBackend()) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    session.clickAndWait(marks::kCreateAccountButton, logged::kInfoLayer);
    fill(marks::kRegistrationEmailField, "double-click@example.com");
    fill(marks::kRegistrationPasswordField, "Fresh1234");

    const size_t first = program().mark();
    session.doubleClick(marks::kRegistrationButton, apart);
    ASSERT_TRUE(program().waitFor(logged::kCheckLayer, first)) << program().output().substr(first);
    // The second click does not reach "Submit", which appeared after the
    // first: the double click's second press is taken by nothing, or, where
    // the program took both presses before it put the next layer up (on a
    // loaded machine), "Next" takes it too and still acts once. The end of
    // the test checks both, when the window has long taken every click.
    session.screenshot("registration-double-click-01-check-layer");

    fill(marks::kRegistrationCheckField, "double-click@example.com");
    const size_t from = program().mark();
    const size_t backend = session.backend().mark();
    session.doubleClick(marks::kRegistrationButton, apart);
    ASSERT_TRUE(program().waitFor(logged::kRegistered, from, 60s)) << program().output().substr(from);
    // At rest, the window has long taken both clicks.
    session.screenshot("registration-double-click-02-registered");
    EXPECT_EQ(session.backend().count(logged::kRegistration, backend), 1u) << session.backend().output();
    EXPECT_EQ(program().output().find(logged::kNoMatch, first), std::string::npos) << "Submit was never pressed early";
    EXPECT_EQ(program().count(logged::kCheckLayer, first), 1u) << "\"Next\" acted once";
    EXPECT_TRUE(program().running());
}

// 80 ms apart, as fast as a person clicks twice.
TEST_F(RegistrationProgramE2ETest, ADoubleClickOnNextOrSubmitActsOnce) {
    registerByDoubleClicks(ProgramSession::kDoubleClickApart);
}

// 300 ms apart, a slow double click, by which time the fake back end has
// always answered.
TEST_F(RegistrationProgramE2ETest, ASlowDoubleClickOnNextOrSubmitActsOnce) { registerByDoubleClicks(300ms); }

} // namespace
