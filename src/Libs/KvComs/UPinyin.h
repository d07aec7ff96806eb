#pragma once
// Toneless pinyin of Chinese text, so that Chinese names can be found by typing Latin
// letters: every ideograph becomes its usual syllable or the syllable's first letter.
// Latin letters and digits come out upper-case; characters without a reading give "?".
#include <QString>

QString GetPinyin(const QString& AText, bool AFullSyllables, bool AUpperCaseResult);
