// The i18n area's entries in the common registry.
#include "app/i18n/I18nArea.h"

#include "app/common/CommonRegistry.h"
#include "app/i18n/Language.h"

namespace i18n {

void registerI18nArea() {
    common::registry().showString = [](int key) { return Language::GetShowStringByKey(key); };
}

} // namespace i18n
