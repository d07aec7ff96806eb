// Pinyin of Chinese names for the Latin-letter search.
#include <gtest/gtest.h>

#include "Libs/KvComs/UPinyin.h"

TEST(Pinyin, Table)
{
    struct Case {
        const char* text;
        bool full, upper;
        const char* pinyin;
    };
    const Case cases[] = {
        {"中文", true, false, "zhongwen"},
        {"中文", false, false, "zw"},
        {"中文", true, true, "ZHONGWEN"},
        {"按钮", false, false, "an"},
        {"按钮", true, false, "anniu"},
        {"啊爱拼音齄", true, false, "aaipinyinzha"},
        {"女", true, false, "nv"},
        {"ab1", true, false, "AB1"},          // plain letters always upper-case
        {"Ａ１", true, false, "A1"},           // full-width forms
        {"αΩ", true, false, "ao"},
        {"αΩ", true, true, "AO"},
        {"①⒛⑴Ⅻ", true, false, "120112"},
        {"⑳", true, false, "?"},                // the code page has circled numbers to 10 only
        {"。€", true, false, "??"},            // no reading
        {"😀", true, false, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyin(QString::fromUtf8(c.text), c.full, c.upper), QString(c.pinyin)) << c.text;
}
