// Texts from outside on the widgets that build rows, cells and bars from
// data: a name of three million characters is shown cut at the shared
// bound with an ellipsis (a label of bounded size, built at once), while
// a short name is shown whole.
#include "app/common/Globals.h"
#include "app/common/ShownText.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/CameraListItem.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ListItemLayout.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/ShownGlyphs.h"
#include "tests/support/TextPlaces.h"
#include "tests/app/widgets/LongTexts.h"
#include "app/i18n/Language.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PopEditBox.h"
#include "app/schedules/EditScheduleView.h"
#include "app/hub/screens/HubListItem.h"
#include "app/profile/DeviceAuthView.h"
#include "app/profile/UserAuthItem.h"
#include "app/recordings/DayListRow.h"
#include "app/zwave/security/SecurityItem.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <functional>

namespace tess::test {
namespace {

using OutsideTextLabelsGLTest = WidgetsGLTest;

// Each case is run twice. The long text goes through a widget that stands on the scene and has had
// a frame. The short one is read from a widget never added to the scene, so its text has to be
// right as soon as the widget is built. The cases differ in the way the text gets in, at creation
// or through a setter, because each way in has to do the cutting.
TEST_F(OutsideTextLabelsGLTest, ANameOfAnyLengthIsShownCutWithAnEllipsis) {
    const std::string huge(3000000, 'N');
    // The longest text a label may show: the bound's worth of characters plus three dots. Each N
    // is one byte, so sizes in bytes and in characters agree in this test.
    const std::string cut = std::string(shown::kMaxShownCharacters, 'N') + "...";
    const Size row(600, 100);
    // The two flags choose which check a widget gets. With neither set, as for the centred text
    // and the plate, the label must end in exactly the bound's worth of characters and the
    // ellipsis.
    struct Case {
        const char* name;
        std::function<Node*(const std::string&)> make; // the widget showing the text
        bool masked = false;                             // shown as one dot a byte
        bool fitted = false;                             // cut further, to its row's width
    };
    const Case cases[] = {
        {"a row's name", [&](const std::string& t) { return UIEditCellButton::create3(row, t, "", nullptr, true); },
         false, true},
        {"a row's value", [&](const std::string& t) { return UIEditCellButton::create3(row, "Name", t, nullptr, true); },
         false, true},
        {"a row's name set later",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(row, "", "", nullptr, true);
             // The same long text goes in as name and as value, so both setters have to cut it.
             // The size check below counts the two labels together.
             cell->setTextName(t);
             cell->setTextValue(t);
             return cell;
         },
         false, true},
        {"a picked entry",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(row, "Storage", "", nullptr, true);
             cell->setSelectPopItemData(PopItemData{"7", t});
             // Cutting is for the label alone: the entry handed back must still hold the 3,000,000
             // characters, since a caller reads the picked text from here.
             EXPECT_EQ(cell->getPopItemData().text.size(), t.size()) << "what is kept stays whole";
             return cell;
         },
         false, true},
        {"a title bar", [](const std::string& t) { return TopBar::createLayout(t); }, false, true},
        {"a title set later",
         [](const std::string& t) {
             TopBar* bar = TopBar::createLayout("");
             bar->setTitle(t);
             return bar;
         },
         false, true},
        {"a camera row",
         [&](const std::string& t) {
             CameraListItem* item = CameraListItem::create(row, "", nullptr);
             // The row starts with an empty name, so the cut checked is the one made by the update
             // and not one made at creation.
             item->updateNameText(t);
             return item;
         },
         false, true},
        {"a list row", [&](const std::string& t) { return ListItemLayout::create(row, "", t); }, false, true},
        {"a two-text row", [&](const std::string& t) { return ListItemLayout::create2(row, t, t); }, false, true},
        {"a centred text",
         [&](const std::string& t) {
             UITemplateLayout* layout = UITemplateLayout::create();
             layout->loadCenterLayout(row, t, 0);
             layout->setCenterLabel(t);
             return layout;
         }},
        {"a text on a plate",
         [](const std::string& t) {
             BGTextLayout* plate = BGTextLayout::create4(Size(400, 60), Color3B::BLACK, 128, t, 30, 0);
             plate->setErrorText(t);
             return plate;
         }},
        {"a password row's dots",
         [](const std::string& t) {
             ItemPopEditBox* item = ItemPopEditBox::createItem("Password", t, "");
             item->setPasswordMode(true);
             // The dots stand only in the label. The text read back from the item has to be as
             // long as the one put in, or a saved password would be cut.
             EXPECT_EQ(item->getText().size(), t.size()) << "what is kept stays whole";
             return item;
         },
         true},
    };
    // Builds the expected masked text with one dot for each byte. A dot takes three bytes itself,
    // so the ten bytes of "Front door" become a string of 30 bytes.
    const auto dots = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            out += "\xE2\x97\x8F";
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* widget = c.make(huge);
        ASSERT_NE(widget, nullptr);
        scene->addChild(widget);
        frame();
        // The separator marks where a text ends. Looking for a text with "|" behind it therefore
        // proves that the label stops there, which finding the text alone would not.
        const std::string texts = textsIn(widget, "|");
        const std::string shownCut =
            c.masked ? dots(std::string(shown::kMaxShownCharacters, 'N')) + shown::kEllipsis : cut;
        // How many letters fit a row depends on the font, so no exact text is expected here. It
        // must end in the ellipsis, and the widget's texts taken together must be shorter than one
        // text cut at the bound. For a two-text row that limit covers both texts.
        if (c.fitted) {
            EXPECT_NE(texts.find("N...|"), std::string::npos) << texts.substr(0, 80);
            EXPECT_LT(texts.size(), shownCut.size()) << "cut to the row, shorter than the bound";
        } else {
            EXPECT_NE(texts.find(shownCut + "|"), std::string::npos) << texts.substr(0, 80);
        }
        // Four times the bound leaves room for a widget's other texts and the separators, while a
        // label holding the full 3,000,000 characters would go past it. For fitted rows the check
        // above is already tighter.
        EXPECT_LT(texts.size(), 4 * shownCut.size()) << "nothing of the text is shown whole";
        scene->removeChild(widget);
        // A second widget is built by the same function, so a cut that also shortened or marked
        // short texts would show up here.
        Node* small = c.make("Front door");
        ASSERT_NE(small, nullptr);
        const std::string whole = c.masked ? dots("Front door") : std::string("Front door");
        EXPECT_NE(textsIn(small, "|").find(whole + "|"), std::string::npos) << "a short name whole";
    }
    // A name cut to a width is measured at the bound, not over its length.
    const std::string fitted = UIUtils::cutStrByLength(huge, FONT_Regular, 30, 300);
    // Fewer than 100 bytes with the three dots included means that at most 96 letters were kept of
    // the 3,000,000.
    EXPECT_LT(fitted.size(), 100u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
}

// One long text with the language it is to be shown in. The script's name is held as a bare
// pointer, so the table it comes from has to outlive the list; the text and the label are copies
// of their own.
struct LongName {
    const char* script;
    Language::LanguageType language;
    std::string text;
    std::string label; // when not the script's name alone
    // Goes into the trace of a failing case. The label is needed where one script comes up once
    // per language and its name alone would not tell the runs apart.
    std::string describe() const { return label.empty() ? std::string(script) : label; }
};

// Gives one name per script, in that script's own language. The length counts repeats of the
// letter, so a letter of three bytes gives a text three times as many bytes long. The label stays
// empty, and describe() falls back on the script's name.
std::vector<LongName> longNames(size_t length) {
    std::vector<LongName> names;
    for (const LongTextScript& script : longTextScripts()) {
        names.push_back({script.name, script.language, repeated(script.letter, length)});
    }
    return names;
}

// The names of what the interface fonts lack, each about `length` bytes
// long, in every language.
std::vector<LongName> outsideLongNames(size_t length) {
    std::vector<LongName> names;
    // Pairs each language with each outside name: three languages and five names would give
    // fifteen entries. The same text can thus be tried under different interface languages.
    for (Language::LanguageType language : shownLanguages()) {
        for (const OutsideScriptName& name : outsideScriptNames()) {
            const std::string languageName = language == Language::LANGUAGE_ENGLISH    ? "English"
                                             : language == Language::LANGUAGE_JAPANESE ? "Japanese"
                                                                                       : "Chinese";
            // The repeat count is worked out in bytes, with one more for the rounding down. For a
            // name of 9 bytes and a length of 100000, the unit with its space is 10 bytes, so
            // 10001 repeats give 100010 bytes, and 100009 once the last space is dropped. The
            // result is never shorter than the length asked for, nor empty before pop_back.
            std::string text = repeated(name.text + " ", length / (name.text.size() + 1) + 1);
            text.pop_back(); // a field keeps no space at its end
            names.push_back({name.name, language, text, std::string(name.name) + " in " + languageName});
        }
    }
    return names;
}

// Each name is shown by each case. A case builds its row and hands back a Built, and the loop at
// the end does the measuring, so a new row needs only a case that names its text, its neighbours
// and what it keeps. The text must lie within the row, touch none of the neighbours, show no
// replacement marks and, where it is cut, end in an ellipsis.
TEST_F(OutsideTextLabelsGLTest, ALongNameStaysInsideItsRowClearOfItsButtonsAndEndsWithAnEllipsis) {
    const Size size(600, 100);
    // What a case builds: the row, the text the name is shown in, what the
    // text must keep clear of, and what the row gives back as its text.
    struct Built {
        Node* row = nullptr;
        Node* text = nullptr;
        std::vector<Node*> others;
        // Compared only while keeps is true; a case that leaves it empty has to set keeps to
        // false, or the size check fails.
        std::string kept;
        bool cut = true;   // cut with "..." (a field shows a run of its text instead)
        bool keeps = true; // gives its text back whole (a row that only shows it does not)
        Node* root = nullptr; // what stands on the stage when not the row (a page already on it)
    };
    // Reaches parts of a page by their node names, for a view that is asked for no pointers to
    // them. Renaming those nodes in the view would leave the case without its row or text.
    const auto named = [](Node* root, const std::string& name) {
        return findInTree<Node>(root, [&](Node* node) { return node->getName() == name; });
    };
    struct Case {
        const char* name;
        std::function<Built(const std::string&)> make;
    };
    // The arrow is looked up by type, as an image view below the given node. A second picture in
    // such a row could be taken for it.
    const auto arrowOf = [](Node* row) -> Node* { return findInTree<ui::ImageView>(row); };
    // The hub screen's camera row, its name or its address looked at.
    const auto hubRow = [&](std::string name, const std::string& address, bool atAddress) {
        HubListItem* item = HubListItem::create(size);
        item->setName(name);
        item->setTypeString(address);
        item->setStatus("Idle");
        ui::Text* looked = atAddress ? item->getTypeText() : item->getNameText();
        ui::Text* other = atAddress ? item->getNameText() : item->getTypeText();
        // The list fills the row, the text, the neighbours and the kept text. The remaining
        // members keep their defaults, which means a text cut with "..." and the row itself as the
        // node to put on the stage.
        Built built{item, looked, {other, item->getStatusText()}, ""};
        built.keeps = false;
        return built;
    };
    // An event row of the day lists, its title or its detail looked at.
    const auto dayRow = [&](const std::string& title, const std::string& detail, bool atDetail) {
        DayListRowSpec spec;
        spec.width = size.width;
        spec.height = 130;
        spec.icon = "events-motion-icon.png";
        spec.title = title;
        spec.titleSize = app_size_large;
        spec.detail = detail;
        spec.clickable = true;
        tess::ui::Layout* row = buildDayListRow(spec, nullptr);
        const std::string& looked = atDetail ? detail : title;
        // The label is found by the start of its text, as the rest of it is cut away. The play
        // mark is told from the row's icon by its anchor, at the right edge of the picture.
        Built built{row,
                    findInTree<ui::Text>(row,
                                         [&](ui::Text* text) {
                                             // Only the first three bytes are compared. A title
                                             // starting "NNN" is found however much of it was cut,
                                             // while the detail "10:42:05" beside it does not
                                             // match.
                                             return text->getString().compare(0, 3, looked, 0, 3) == 0;
                                         }),
                    {findInTree<ui::ImageView>(row, [](ui::ImageView* image) { return image->getAnchorPoint().x == 1; })},
                    ""};
        built.keeps = false;
        return built;
    };
    const Case cases[] = {
        {"a row's name before its arrow (a hub in the Z-Wave hub list)",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(size, t, "", nullptr, true);
             // The neighbours are the arrow and the value label, which stays empty here. The kept
             // text comes from the cell and not from its label, so it must still have the full
             // length.
             return Built{cell, cell->getNameText(), {arrowOf(cell), cell->getValueText()}, cell->getTextName()};
         }},
        {"a row's value beside its title (the device settings' Hub)",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(size, "Hub", t, nullptr, true);
             return Built{cell, cell->getValueText(), {arrowOf(cell), cell->getNameText()}, cell->getTextValue()};
         }},
        {"a row's value set later (the trigger editor's Scene)",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(size, "Scene", "", nullptr, true);
             // The row was laid out with an empty value, so the setter has to fit the new text to
             // the space between title and arrow by itself.
             cell->setTextValue(t);
             return Built{cell, cell->getValueText(), {arrowOf(cell), cell->getNameText()}, cell->getTextValue()};
         }},
        {"a long name beside a long value",
         [&](const std::string& t) {
             // With both texts far too long the two labels have to share the row. The value is
             // measured against the name, and either one taking the full width would make them
             // overlap.
             UIEditCellButton* cell = UIEditCellButton::create3(size, t, t, nullptr, true);
             return Built{cell, cell->getValueText(), {arrowOf(cell), cell->getNameText()}, cell->getTextValue()};
         }},
        {"an enabled row's value and its arrow",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create7(size, "Name", t, nullptr);
             cell->setDisable(true);
             return Built{cell, cell->getValueText(), {arrowOf(cell), cell->getNameText()}, cell->getTextValue()};
         }},
        {"a settings row's value after its title (the camera's Name)",
         [&](const std::string& t) {
             ItemPopEditBox* item = ItemPopEditBox::createItem("Camera Name", t, "");
             return Built{item, item->getValueText(), {item->getTitleText(), item->getArrowButton()}, item->getText()};
         }},
        {"a pick list's row",
         [&](const std::string& t) {
             PopListItem* item = PopListItem::create(t);
             return Built{item, item->getTextLabel(), {item->getUnselectedImage()}, item->getString()};
         }},
        {"a person's row of the Accounts list, before its arrow",
         [&](const std::string& t) {
             UIEditCellButton* cell =
                 UIEditCellButton::create6(Size(600, 90), "account-name2-icon.png", t, "", nullptr);
             // Two pictures are kept clear of, one looked up inside the cell's button and one in
             // the cell as a whole.
             Built built{cell, findInTree<ui::Text>(cell), {arrowOf(cell->getButton()), arrowOf(cell)}, ""};
             built.keeps = false;
             return built;
         }},
        {"hub mode's title between the back arrow and the gear",
         [&](const std::string& t) {
             // Here the title is in place before the buttons are added, so adding them has to
             // narrow it again. The next case goes the other way round and sets the title once
             // both ends are taken.
             TopBar* bar = TopBar::createLayout(t);
             bar->addLeftButtion(ui::Button::create("pub_back.png"), Size(0, 0));
             bar->addRightButtion(ui::Button::create("video-setting-icon.png"), Size(0, 0));
             bar->setLeftButtonVisiable(false); // the hub screen hides its back arrow: the room stays
             Built built{bar, bar->getTitleText(), {bar->getLeftButton(), bar->getRightButton()}, ""};
             built.keeps = false;
             return built;
         }},
        {"hub mode's settings title, set later",
         [&](const std::string& t) {
             TopBar* bar = TopBar::createLayout("");
             bar->addLeftButtion(ui::Button::create("pub_back.png"), Size(0, 0));
             bar->addRightButtion(ui::Button::create("video-setting-icon.png"), Size(0, 0));
             // Both buttons already stand on the bar, so the title has to be fitted to the room
             // between them at the moment it is set.
             bar->setTitle(t);
             Built built{bar, bar->getTitleText(), {bar->getLeftButton(), bar->getRightButton()}, ""};
             built.keeps = false;
             return built;
         }},
        {"the schedule editor's summary on its row",
         [&](const std::string& t) {
             CameraScheduleData schedule;
             schedule.name = t;
             schedule.from = "0800";
             schedule.to = "1700";
             EditScheduleView* view = EditScheduleView::create(WINSIZE, schedule, true, 501);
             scene->addChild(view); // the form is built as the page enters
             // The summary's parts exist only after the view was added to the scene, so they
             // cannot be looked up any earlier. The row measured is a part of the page while root
             // is the page itself, which the loop then finds already on the stage and later
             // removes whole.
             Built built{named(view, "itemScheduleLayout"), named(view, "pNameSchedule"), {}, ""};
             built.root = view;
             built.keeps = false;
             return built;
         }},
        {"a hub screen's camera row: its name before the address and the status",
         [&](const std::string& t) { return hubRow(t, "192.168.1.20", false); }},
        {"a hub screen's camera row: its address before the status",
         [&](const std::string& t) { return hubRow("Porch", t, true); }},
        {"a day list's event row: its title before the play mark",
         [&](const std::string& t) { return dayRow(t, "10:42:05", false); }},
        {"a day list's event row: its detail before the play mark",
         [&](const std::string& t) { return dayRow("Front door", t, true); }},
        {"a security mode tile's lines",
         [&](const std::string& t) {
             SecurityItem* tile = SecurityItem::createLayout(Size(210, 200), Color3B::BLACK, "", t, "");
             // The text goes in at creation and again through the update, and the label measured
             // is the one the update leaves. There are no neighbours, so only the tile's own edges
             // limit the text.
             tile->updateText1(t);
             Built built{tile, tile->getText1(), {}, ""};
             built.keeps = false;
             return built;
         }},
        {"a user's request row: the name before Agree",
         [&](const std::string& t) {
             AuthItem* item = AuthItem::create(size, t);
             // Blank texts are passed over, so that the name's label is the one measured. The item
             // gives the name back, so keeps stays true and its length is compared too.
             Built built{item, findInTree<ui::Text>(item, [](ui::Text* text) { return !text->getString().empty(); }),
                         {item->getAgreeButton(), item->getDeleteButton()}, item->getString()};
             return built;
         }},
        {"a signed-in device's row: its name and address before its delete button",
         [&](const std::string& t) {
             // The long text serves as both name and address. Only one label can be returned for
             // measuring, so the address line is checked on its own within the case.
             DeviceAuthItem* item = DeviceAuthItem::create(size, t, "", t, false);
             Built built{item, findInTree<ui::Text>(item), {item->getDeleteButton()}, ""};
             built.keeps = false;
             EXPECT_TRUE(endsWithEllipsis(item->getLastIp())) << "the address line is cut too";
             return built;
         }},
        {"a two-text template row's name beside its value",
         [&](const std::string& t) {
             UITemplateLayout* layout = UITemplateLayout::create();
             // Both labels get the long text, and the left one has to stop before the right one
             // begins.
             layout->loadLayout3(size, t, t, false);
             Built built{layout, layout->getLeftLabelWidget(), {layout->getRightLabelWidget()}, layout->getLeftLabel()};
             return built;
         }},
        {"a two-text template row's value set later",
         [&](const std::string& t) {
             UITemplateLayout* layout = UITemplateLayout::create();
             layout->loadLayout3(size, "Storage", "", false);
             layout->setRightLabel(t);
             Built built{layout, layout->getRightLabelWidget(), {layout->getLeftLabelWidget()},
                         layout->getRightLabel()};
             return built;
         }},
        {"the camera name page's field, focused with the caret at the end",
         [&](const std::string& t) {
             PopEditBox* page = PopEditBox::createLayout([](std::string) {}, t, "Camera Name", "", false, false);
             // The page goes on the stage before the keyboard is opened, so that the field is
             // edited as part of the running scene. Through root the loop knows not to add it
             // again.
             scene->addChild(page);
             ui::EditBox* field = page->getEditBox();
             field->getEditBoxImpl()->openKeyboard();
             EXPECT_TRUE(field->getEditBoxImpl()->isEditing());
             // The cast is unchecked and relies on the Linux field being the one in use. It gives
             // access to the node that bounds the text and to the label that draws it, which take
             // the places of row and text in the measuring.
             auto* shown = static_cast<ui::EditBoxImplLinux*>(field->getEditBoxImpl());
             Built built{shown->getFieldNode(), shown->getTextLabel(), {}, field->getText()};
             built.root = page;
             built.cut = false;
             return built;
         }},
    };
    std::vector<LongName> names = longNames(100000);
    // The temporary list lives until the loop ends, so its texts can be moved out instead of
    // copying some 100,000 bytes for each name.
    for (LongName& name : outsideLongNames(100000)) {
        names.push_back(std::move(name));
    }
    for (const LongName& name : names) {
        // The language has to be set before the case builds its row, so that the widgets are made
        // under it.
        Language::getInstance()->setLanguageType(name.language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name.describe());
            const Built built = c.make(name.text);
            ASSERT_NE(built.row, nullptr);
            Node* root = built.root != nullptr ? built.root : built.row;
            // Cases that had to put their page on the scene themselves come back with a parent;
            // adding such a page again would give it a second one.
            if (root->getParent() == nullptr) {
                scene->addChild(root);
            }
            frame();
            // An empty answer means that the text is inside the row and clear of the neighbours.
            // Otherwise the answer is text, which the failure message prints.
            EXPECT_EQ(placeOf(built.text, built.row, built.others), "");
            EXPECT_EQ(utf8OfCharacters(replacedThoughDrawable(built.text)), "") << "drawn as the replacement mark";
            const std::string shown = textsIn(built.text);
            if (built.cut) {
                EXPECT_TRUE(endsWithEllipsis(shown)) << shown.substr(0, 40);
            } else {
                // Whole characters of the text, none cut by the field's edges.
                EXPECT_EQ(name.text.find(shown), 0u) << shown.substr(0, 40);
                const Rect field = worldBox(built.row);
                const Rect text = worldBox(built.text);
                // The text must keep the inset on both sides, give or take half a unit for
                // rounding. With a field from 20 to 620 and an inset of 10, it may reach from 29.5
                // to 610.5.
                EXPECT_GE(text.getMinX(), field.getMinX() + ui::EditBoxImplLinux::kTextInset - 0.5f);
                EXPECT_LE(text.getMaxX(), field.getMaxX() - ui::EditBoxImplLinux::kTextInset + 0.5f);
            }
            if (built.keeps) {
                EXPECT_EQ(built.kept.size(), name.text.size()) << "what the row keeps stays whole";
            }
            // Takes away the root and not the row, since a row inside a page is no child of the
            // scene. The next case then starts on an empty stage.
            scene->removeChild(root);
        }
    }
    // The language is shared by the whole process, so it is put back for the checks below and for
    // tests that run later.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    UIEditCellButton* small = UIEditCellButton::create3(size, "Hub", "Front door", nullptr, true);
    EXPECT_EQ(small->getValueText()->getString(), "Front door") << "a short value is shown whole";
    EXPECT_EQ(small->getNameText()->getString(), "Hub");
}

// The text has no break of its own, so the box has to wrap it. Only its sides are held against the
// list; its height may go beyond the list, provided the inner container is tall enough to scroll
// over it.
TEST_F(OutsideTextLabelsGLTest, ABoxMessageWithoutABreakWrapsInsideTheBoxAndItsListScrollsToItsEllipsis) {
    struct Case {
        const char* name;
        // The functions that open a box are wrapped to return nothing. The test finds the box by
        // its name on the scene, and so treats the four kinds alike.
        std::function<void(const std::string&)> show;
    };
    // The confirm box takes an action for each of its buttons. The test presses neither, so an
    // empty one serves for both.
    const auto none = [](Ref*, PopListView::ButtonType) {};
    const Case cases[] = {
        {"a message box", [](const std::string& t) { showMessageBox(t, "", nullptr); }},
        {"a message box with a title", [](const std::string& t) { showMessageBox(t, "Notice", nullptr); }},
        {"a confirm box", [&](const std::string& t) { showOKCancelBox(t, "", nullptr, none, none); }},
        {"a question box", [](const std::string& t) { (void)showMessageBox3(t, ""); }},
    };
    std::vector<LongName> names = longNames(1000000);
    for (LongName& name : outsideLongNames(1000000)) {
        names.push_back(std::move(name));
    }
    for (const LongName& name : names) {
        Language::getInstance()->setLanguageType(name.language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name.describe());
            c.show(name.text);
            frame();
            auto* box = dynamic_cast<PopListView*>(scene->getChildByName("PopListView"));
            ASSERT_NE(box, nullptr);
            // Passes over blank labels in the list, whose size would say nothing about the
            // wrapping.
            auto* message = findInTree<ui::Text>(box->getListView(), [](ui::Text* t) { return !t->getString().empty(); });
            ASSERT_NE(message, nullptr);
            const Rect list = worldBox(box->getListView());
            const Rect text = worldBox(message);
            EXPECT_GE(text.getMinX(), list.getMinX() - 0.5f) << describe(text) << " in " << describe(list);
            EXPECT_LE(text.getMaxX(), list.getMaxX() + 0.5f) << describe(text) << " in " << describe(list);
            // Taller than the box, the message stands in the box's list,
            // which scrolls down to its last line.
            EXPECT_GE(box->getListView()->getInnerContainerSize().height, message->getContentSize().height - 0.5f);
            // At a font size of 30 the text has to be more than 90 high, which a single line
            // cannot reach. Without this check, a message cut down to one line would pass the
            // width checks.
            EXPECT_GT(text.size.height, 3 * message->getFontSize()) << "the word wraps over lines";
            EXPECT_TRUE(endsWithEllipsis(message->getString())) << message->getString().substr(0, 40);
            EXPECT_EQ(utf8OfCharacters(replacedThoughDrawable(message)), "") << "drawn as the replacement mark";
            // The box has to go before the next one is opened, because the lookup by name could
            // otherwise find the old box and measure the wrong message.
            scene->removeChildByName("PopListView");
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
