#pragma once
// The usual form of an integer in stored texts, read straight from its UTF-8 bytes: the
// readers of page elements meet thousands of them and keep none as text.

// At most nine plain decimal digits and nothing else, after a minus where allowed: the
// text that every general integer reading takes as just that number. False for anything
// else, which the caller then reads the general way.
inline bool ReadPlainInt(const char* AText, bool AAllowMinus, int& AValue)
{
    const bool negative = AAllowMinus && *AText == '-';
    const char* p = AText + (negative ? 1 : 0);
    int value = 0;
    int digits = 0;
    for (; p[digits] >= '0' && p[digits] <= '9'; ++digits) {
        if (digits == 9)
            return false;
        value = value * 10 + (p[digits] - '0');
    }
    if (digits == 0 || p[digits] != 0)
        return false;
    AValue = negative ? -value : value;
    return true;
}
