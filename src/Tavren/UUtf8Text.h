#pragma once
// The UTF-8 form of a text, zero-terminated, for handing names and values to the XML
// library. Writers put tens of thousands of short ASCII names and values into a page's
// document: those are converted into a buffer on the stack, without a heap block each.
#include <QByteArray>
#include <QStringView>
#include <cstddef>

class TUtf8Text {
public:
    explicit TUtf8Text(QStringView AText)
    {
        const qsizetype n = AText.size();
        if (n < qsizetype(sizeof(FShort))) {
            const char16_t* p = AText.utf16();
            qsizetype i = 0;
            for (; i < n && p[i] < 0x80; ++i)
                FShort[i] = char(p[i]);
            if (i == n) {
                FShort[n] = 0;
                FData = FShort;
                FSize = size_t(n);
                return;
            }
        }
        FLong = AText.toUtf8();
        FData = FLong.constData();
        FSize = size_t(FLong.size());
    }
    TUtf8Text(const TUtf8Text&) = delete;
    TUtf8Text& operator=(const TUtf8Text&) = delete;

    const char* c_str() const { return FData; }
    size_t size() const { return FSize; }

private:
    char FShort[96];
    QByteArray FLong;
    const char* FData = nullptr;
    size_t FSize = 0;
};
