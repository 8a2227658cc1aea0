// The table's first home, kept for the files that still include it by this
// name: the text names are all in app/i18n/Texts.h.
#pragma once

#include "app/i18n/Texts.h"
