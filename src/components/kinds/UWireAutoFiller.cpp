/*
 * Keeps one process-wide list of paragraphs and hands out a random one. MakeText asks Paragraphs
 * for the list, which loads the default file on first use unless LoadParagraphs has already filled
 * it. A mutex guards the list, and callers get their own copy.
 */
#include "components/kinds/UWireAutoFiller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <mutex>

namespace {
// A paragraph file larger than this is not read (it is a small data file of the program).
constexpr qint64 kMaxParagraphFileBytes = 8 * 1024 * 1024;

struct TAutoFillList {
    std::mutex Lock;
    QStringList Lines;
    bool Loaded = false;
};

TAutoFillList& AutoFillList()
{
    static TAutoFillList list;
    return list;
}

QStringList ReadLines(const QString& AFileName)
{
    QFile f(AFileName);
    // A file that is too large or cannot be opened gives no lines at all.
    if (f.size() > kMaxParagraphFileBytes || !f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        lines << in.readLine();
    return in.status() == QTextStream::Ok ? lines : QStringList();
}
} // namespace

QString TWireAutoFillTexter::DefaultParagraphFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dat/paraDemo.dat"));
}

void TWireAutoFillTexter::LoadParagraphs(const QString& AFileName)
{
    // The file is read before the lock is taken, so slow disk access does not hold up other
    // threads.
    QStringList lines = ReadLines(AFileName);
    TAutoFillList& list = AutoFillList();
    std::lock_guard lock(list.Lock);
    list.Lines = std::move(lines);
    // Set even when no lines were read, so a missing file is not tried again on each call.
    list.Loaded = true;
}

QStringList TWireAutoFillTexter::Paragraphs()
{
    TAutoFillList& list = AutoFillList();
    {
        // The inner block releases the lock before LoadParagraphs takes it; std::mutex is not
        // recursive, so holding it would deadlock.
        std::lock_guard lock(list.Lock);
        if (list.Loaded)
            return list.Lines;
    }
    LoadParagraphs(DefaultParagraphFile());
    std::lock_guard lock(list.Lock);
    return list.Lines;
}

QString TWireAutoFillTexter::MakeText(const TRandom& ARandom)
{
    const QStringList lines = Paragraphs();
    if (lines.isEmpty())
        return QString();
    // The range has count - 1 values, so the last line is never picked; one line gives it.
    const int range = std::max(1, int(lines.size()) - 1);
    int index = ARandom ? ARandom(range) : int(QRandomGenerator::global()->bounded(range));
    // Guards against a caller's function that answers outside its range: with 5 lines the range is
    // 4 and the index stays within 0 to 3.
    index = std::clamp(index, 0, range - 1);
    return lines.at(index) + QStringLiteral("\r\n");
}
