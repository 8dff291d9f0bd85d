// The language of every text of a run, chosen once at start-up.
#pragma once

#include "win32/base.h"

// 0 (Polish) when the system's language is Polish, else 1 (English). A configuration text
// (null when there is none) overrides that by plain substring search: "iLang=0" anywhere
// makes it 0, then "iLang=1" anywhere makes it 1, so "iLang=1" wins when both occur and
// "iLang=10" counts as "iLang=1".
int ChooseLanguage(LANGID systemLanguage, const char* configText);

// The rule applied as the start-up does: the system's language (GetSystemDefaultLangID) and
// "TovoLiteGuard.cfg" in the current directory, when it can be read.
int LanguageOfThisRun();
