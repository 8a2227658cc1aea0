// The i18n area's entries in the common registry.
#include "app/i18n/I18nArea.h"

#include "app/common/CommonRegistry.h"
#include "app/common/TextHooks.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"

static_assert(kLongMonthFirstKey == kTextJanuary && kCapitalMonthFirstKey == kTextJanuaryCaps &&
                  kShortMonthFirstKey == kTextJan && kWeekdayFirstKey == kTextMondayCaps,
              "the calendar's first keys are the table's");

namespace i18n {

void registerI18nArea() {
    common::registry().showString = [](int key) { return Language::GetShowStringByKey(key); };
}

} // namespace i18n
