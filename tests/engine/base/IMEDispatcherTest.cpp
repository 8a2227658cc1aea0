/*
 * Drives the input-method dispatcher through attach, detach, text, key and keyboard calls and
 * checks which receiver hears what, and in which order. Attaching or detaching first asks the
 * receivers involved and notifies them only when the answers allow the change. Text and editing
 * keys go to the single holder, while keyboard notifications go to all known receivers. The
 * dispatcher is shared, so a test relies on earlier receivers having left it when they were
 * destroyed.
 */
#include "engine/base/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using K = EventKeyboard::KeyCode;

// A receiver that says yes or no as told and writes every call it gets,
// prefixed with its name, into a shared list.
class Receiver : public IMEDelegate {
public:
    Receiver(std::string name, std::vector<std::string>& calls, bool canAttach, bool canDetach)
        : _name(std::move(name)), _calls(calls), _canAttach(canAttach), _canDetach(canDetach) {}

    // A test sets this directly and expects to read it back through the dispatcher while the
    // receiver holds the input.
    std::string content;

protected:
    bool canAttachWithIME() override {
        note("canAttach");
        return _canAttach;
    }
    bool canDetachWithIME() override {
        note("canDetach");
        return _canDetach;
    }
    void didAttachWithIME() override { note("didAttach"); }
    void didDetachWithIME() override { note("didDetach"); }
    // Built from pointer and length, so the text needs no terminating null and a wrong byte count
    // shows in the record.
    void insertText(const char* text, size_t len) override { note("insert " + std::string(text, len)); }
    void deleteBackward() override { note("deleteBackward"); }
    void handleEditingKey(K key, unsigned modifiers) override {
        note("key " + std::to_string(static_cast<int>(key)) + " mods " + std::to_string(modifiers));
    }
    // Leaves no record, so reading the content does not appear in the expected call lists.
    const std::string& getContentText() override { return content; }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
        // std::to_string prints six decimals, so a duration of 0.25 is recorded as "0.250000".
        note("willShow " + std::to_string(info.duration));
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { note("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { note("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { note("didHide"); }

private:
    void note(const std::string& what) { _calls.push_back(_name + " " + what); }
    std::string _name;
    // Held by reference so that several receivers write into one sequence. The tests declare the
    // list before the receivers, so it outlives them.
    std::vector<std::string>& _calls;
    bool _canAttach;
    bool _canDetach;
};

// Overrides nothing, so attaching it shows the answers the base class gives by default.
class DefaultReceiver : public IMEDelegate {};

IMEDispatcher& dispatcher() {
    return *IMEDispatcher::sharedDispatcher();
}

TEST(IMEDispatcherTest, ReceiverWithDefaultsNeverAttachesAndTypedTextIsDropped) {
    DefaultReceiver receiver;
    EXPECT_FALSE(receiver.attachWithIME());
    EXPECT_FALSE(receiver.detachWithIME());
    dispatcher().dispatchInsertText("a", 1); // nobody holds the input
    EXPECT_EQ(dispatcher().getContentText(), "");
}

TEST(IMEDispatcherTest, AttachedReceiverGetsTextBackspaceAndContentUntilItDetaches) {
    std::vector<std::string> calls;
    Receiver field("f", calls, true, true);
    field.content = "hello";
    EXPECT_TRUE(field.attachWithIME());
    // The first character takes two bytes in UTF-8 and the x one, so the length of 3 counts bytes,
    // not characters.
    dispatcher().dispatchInsertText("\xC3\xA9x", 3);
    dispatcher().dispatchDeleteBackward();
    EXPECT_EQ(dispatcher().getContentText(), "hello");
    EXPECT_TRUE(field.detachWithIME());
    dispatcher().dispatchInsertText("y", 1);
    // The receiver's own content is still "hello"; the empty answer shows that the dispatcher no
    // longer asks it.
    EXPECT_EQ(dispatcher().getContentText(), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"f canAttach", "f didAttach", "f insert \xC3\xA9x",
                                               "f deleteBackward", "f canDetach", "f didDetach"}));
}

TEST(IMEDispatcherTest, EmptyOrNullTextReachesNoOne) {
    std::vector<std::string> calls;
    Receiver field("f", calls, true, true);
    ASSERT_TRUE(field.attachWithIME());
    // Attaching has already recorded two calls; clearing them leaves only what the dispatches
    // below cause.
    calls.clear();
    // The two calls fail for different reasons: a null pointer with length 3, then real text with
    // length 0. The null has to be stopped before delivery, since the receiver builds a string
    // from the pointer it gets.
    dispatcher().dispatchInsertText(nullptr, 3);
    dispatcher().dispatchInsertText("abc", 0);
    EXPECT_TRUE(calls.empty());
}

TEST(IMEDispatcherTest, HolderThatWillNotLetGoKeepsTheInput) {
    std::vector<std::string> calls;
    Receiver holder("h", calls, true, false);
    Receiver newcomer("n", calls, true, true);
    ASSERT_TRUE(holder.attachWithIME());
    calls.clear();
    EXPECT_FALSE(newcomer.attachWithIME());
    // The newcomer is not even asked, and nobody hears did-attach or did-detach.
    EXPECT_EQ(calls, std::vector<std::string>{"h canDetach"});
    // Only the holder gets text, so this delivery proves that the refused attach left the input
    // with it.
    dispatcher().dispatchInsertText("z", 1);
    EXPECT_EQ(calls.back(), "h insert z");
}

TEST(IMEDispatcherTest, TransferRunsTheHoldersDetachThenTheNewcomersAttach) {
    std::vector<std::string> calls;
    Receiver holder("h", calls, true, true);
    Receiver newcomer("n", calls, true, true);
    ASSERT_TRUE(holder.attachWithIME());
    calls.clear();
    EXPECT_TRUE(newcomer.attachWithIME());
    // Both questions come before either notice. A refusal by either side can therefore still leave
    // the attachment as it was.
    EXPECT_EQ(calls, (std::vector<std::string>{"h canDetach", "n canAttach", "h didDetach",
                                               "n didAttach"}));
}

TEST(IMEDispatcherTest, NewcomerThatWillNotTakeTheInputLeavesTheHolder) {
    std::vector<std::string> calls;
    Receiver holder("h", calls, true, true);
    Receiver newcomer("n", calls, false, true);
    ASSERT_TRUE(holder.attachWithIME());
    calls.clear();
    EXPECT_FALSE(newcomer.attachWithIME());
    // The holder's consent alone changes nothing: the newcomer refuses, so no detach notice
    // follows and the backspace below still goes to the holder.
    EXPECT_EQ(calls, (std::vector<std::string>{"h canDetach", "n canAttach"}));
    dispatcher().dispatchDeleteBackward();
    EXPECT_EQ(calls.back(), "h deleteBackward");
}

TEST(IMEDispatcherTest, ReattachingTheHolderDetachesAndAttachesItAgain) {
    std::vector<std::string> calls;
    Receiver field("f", calls, true, true);
    ASSERT_TRUE(field.attachWithIME());
    calls.clear();
    EXPECT_TRUE(field.attachWithIME());
    // There is no shortcut for a receiver that already holds the input. It is asked as the holder
    // and again as the newcomer, and then gets both notices.
    EXPECT_EQ(calls, (std::vector<std::string>{"f canDetach", "f canAttach", "f didDetach",
                                               "f didAttach"}));
}

TEST(IMEDispatcherTest, DetachIsRefusedForNullForNonHoldersAndForAHolderThatWillNotLetGo) {
    std::vector<std::string> calls;
    Receiver holder("h", calls, true, false);
    Receiver other("o", calls, true, true);
    ASSERT_TRUE(holder.attachWithIME());
    // The three refused detaches differ in cause: no receiver given, a receiver that would agree
    // but does not hold the input, and a holder that answers no.
    EXPECT_FALSE(dispatcher().detachDelegateWithIME(nullptr));
    EXPECT_FALSE(other.detachWithIME());
    EXPECT_FALSE(holder.detachWithIME());
    EXPECT_FALSE(dispatcher().attachDelegateWithIME(nullptr));
}

TEST(IMEDispatcherTest, DestroyingTheHolderLeavesNoneAttachedWithoutDidDetach) {
    std::vector<std::string> calls;
    Receiver other("o", calls, true, true);
    {
        // This holder refuses to detach, but destruction does not depend on its answer: the input
        // becomes free and no call is recorded.
        Receiver holder("h", calls, true, false);
        ASSERT_TRUE(holder.attachWithIME());
        calls.clear();
    }
    EXPECT_TRUE(calls.empty());
    dispatcher().dispatchInsertText("q", 1);
    EXPECT_TRUE(calls.empty());
    // With no holder, the next receiver attaches on its own answer alone.
    EXPECT_TRUE(other.attachWithIME());
    EXPECT_EQ(calls, (std::vector<std::string>{"o canAttach", "o didAttach"}));
}

TEST(IMEDispatcherTest, UnknownReceiverCannotAttach) {
    std::vector<std::string> calls;
    Receiver field("f", calls, true, true);
    // Receivers are known from construction on, as the other tests attach without adding them, so
    // this one has to be removed first. It is then refused before its canAttach is asked, which is
    // why the list stays empty.
    dispatcher().removeDelegate(&field);
    EXPECT_FALSE(field.attachWithIME());
    EXPECT_TRUE(calls.empty());
    dispatcher().addDelegate(&field);
    dispatcher().addDelegate(&field); // known already: still one entry
    EXPECT_TRUE(field.attachWithIME());
}

TEST(IMEDispatcherTest, KeyboardNotificationsReachEveryReceiverNewestFirst) {
    std::vector<std::string> calls;
    // Two of the three receivers refuse to attach, and they still get every notification. The
    // expected order c, b, a is the reverse of construction.
    Receiver first("a", calls, false, false);
    Receiver second("b", calls, true, true);
    Receiver third("c", calls, false, false);
    ASSERT_TRUE(second.attachWithIME());
    calls.clear();
    // Only the duration enters the records, so the two rectangles have no effect on the
    // comparison.
    IMEKeyboardNotificationInfo info{Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), 0.25f};
    dispatcher().dispatchKeyboardWillShow(info);
    dispatcher().dispatchKeyboardDidShow(info);
    dispatcher().dispatchKeyboardWillHide(info);
    dispatcher().dispatchKeyboardDidHide(info);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "c willShow 0.250000", "b willShow 0.250000", "a willShow 0.250000",
                         "c didShow", "b didShow", "a didShow", "c willHide", "b willHide",
                         "a willHide", "c didHide", "b didHide", "a didHide"}));
}

TEST(IMEDispatcherTest, EditingKeysReachTheHolderAndOtherKeysDoNot) {
    struct Case {
        K key;
        unsigned modifiers;
        bool passed;
    };
    // For letters the modifier decides: V passes with control and shift together but not with
    // shift alone. The arrow, Home, End, Delete, Enter and Tab rows that carry no modifier pass as
    // they are.
    const Case cases[] = {
        {K::KEY_LEFT_ARROW, 0, true},
        {K::KEY_RIGHT_ARROW, IME_MODIFIER_SHIFT, true},
        {K::KEY_UP_ARROW, 0, true},
        {K::KEY_DOWN_ARROW, 0, true},
        {K::KEY_HOME, IME_MODIFIER_SHIFT, true},
        {K::KEY_END, 0, true},
        {K::KEY_DELETE, 0, true},
        {K::KEY_ENTER, 0, true},
        {K::KEY_TAB, 0, true},
        {K::KEY_A, IME_MODIFIER_CONTROL, true},
        {K::KEY_C, IME_MODIFIER_CONTROL, true},
        {K::KEY_V, IME_MODIFIER_CONTROL | IME_MODIFIER_SHIFT, true},
        {K::KEY_X, IME_MODIFIER_CONTROL, true},
        {K::KEY_A, 0, false}, // typed text comes as characters
        {K::KEY_V, IME_MODIFIER_SHIFT, false},
        {K::KEY_BACKSPACE, 0, false}, // has its own path
        {K::KEY_F1, 0, false},
        {K::KEY_ESCAPE, 0, false},
        {K::KEY_LEFT_SHIFT, IME_MODIFIER_SHIFT, false},
    };
    std::vector<std::string> calls;
    Receiver field("f", calls, true, true);
    ASSERT_TRUE(field.attachWithIME());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        calls.clear();
        // The classification and the actual delivery are checked against the same flag, so a key
        // cannot be reported as an editing key and then be dropped, or the reverse.
        EXPECT_EQ(IMEDispatcher::isEditingKey(c.key, c.modifiers), c.passed);
        dispatcher().dispatchEditingKey(c.key, c.modifiers);
        // Stays empty for a key that must not pass, so the comparison below also proves that
        // nothing was delivered.
        std::vector<std::string> expected;
        if (c.passed) {
            expected.push_back("f key " + std::to_string(static_cast<int>(c.key)) + " mods " +
                               std::to_string(c.modifiers));
        }
        EXPECT_EQ(calls, expected);
    }
    ASSERT_TRUE(field.detachWithIME());
    calls.clear();
    // The same key without modifiers was delivered in the first row, so the silence here comes
    // from the detach.
    dispatcher().dispatchEditingKey(K::KEY_LEFT_ARROW, 0);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace tess
