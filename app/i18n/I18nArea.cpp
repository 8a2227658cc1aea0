// The i18n area's entries in the common registry.
#include "app/i18n/I18nArea.h"

#include "app/common/CommonRegistry.h"
#include "app/common/TextHooks.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "engine/2d/FontFreeType.h"

static_assert(kLongMonthFirstKey == kTextJanuary && kCapitalMonthFirstKey == kTextJanuaryCaps &&
                  kShortMonthFirstKey == kTextJan && kWeekdayFirstKey == kTextMondayCaps,
              "the calendar's first keys are the table's");

namespace i18n {

void registerI18nArea() {
    common::registry().showString = [](int key) { return Language::GetShowStringByKey(key); };
    // A name in another script (a device called in Japanese, a Chinese user
    // name) is drawn in every interface language: a character the
    // language's font lacks comes from the other interface fonts.
    tess::FontFreeType::setFallbackFontNames(Language::interfaceFontNames());
}

} // namespace i18n
