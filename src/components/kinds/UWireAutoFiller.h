#pragma once
// Filler text for new text areas: one paragraph taken at random from the paragraph file
// "dat/paraDemo.dat" beside the executable, read once.
#include <QString>
#include <QStringList>
#include <functional>

class TWireAutoFillTexter {
public:
    // Answers a number from 0 to ACount - 1.
    using TRandom = std::function<int(int ACount)>;

    // One paragraph followed by "\r\n"; empty when the list is empty. The last line of the
    // file is never chosen (a one-line file gives its only line).
    static QString MakeText(const TRandom& ARandom = {});
    // Replaces the process-wide list with the lines of the file; a file that is missing or
    // cannot be read leaves the list empty.
    static void LoadParagraphs(const QString& AFileName);
    static QStringList Paragraphs();
    // "dat/paraDemo.dat" in the executable's folder.
    static QString DefaultParagraphFile();
};
