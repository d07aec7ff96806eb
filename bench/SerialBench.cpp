// Serializer speed: 10,000 records of a dozen members each written to XML and JSON and read
// back; reports the time per record for each direction.
#include "Tavren/Serial/Tavren.Serial.Json.h"
#include "Tavren/Serial/Tavren.Serial.Xml.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QRectF>

// Times two serializers on the same list of generated records. The record type exposes its members
// as Qt properties, and the list is built once and shared by all the benchmarks. The write
// benchmark turns that list into a document on every iteration; the read benchmark prepares one
// document first and then parses it repeatedly. Both divide the time by the record count.
struct TBenchRecord {
    Q_GADGET
    Q_PROPERTY(int Id MEMBER Id)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Note MEMBER Note)
    Q_PROPERTY(double X MEMBER X)
    Q_PROPERTY(double Y MEMBER Y)
    Q_PROPERTY(qint64 Size MEMBER Size)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool Locked MEMBER Locked)
    Q_PROPERTY(QRectF Bounds MEMBER Bounds)
    Q_PROPERTY(QDateTime Changed MEMBER Changed)
    Q_PROPERTY(QStringList Tags MEMBER Tags)
    Q_PROPERTY(int Order MEMBER Order)
public:
    int Id = 0;
    QString Title;
    QString Note;
    double X = 0;
    double Y = 0;
    qint64 Size = 0;
    bool Visible = false;
    bool Locked = false;
    QRectF Bounds;
    QDateTime Changed;
    QStringList Tags;
    int Order = 0;
};

namespace {

constexpr int RecordCount = 10000;

const QList<TBenchRecord>& Records()
{
    static const QList<TBenchRecord> records = [] {
        QList<TBenchRecord> list;
        list.reserve(RecordCount);
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        // Every value follows from i, so each run writes the same data. Record 3 has X 0.75, Y
        // -4.5, Size 3072, is locked but not visible, changed at 08:03:03 and has Order 9997.
        for (int i = 0; i < RecordCount; ++i) {
            TBenchRecord r;
            r.Id = i;
            r.Title = QStringLiteral("Record %1 – Überschrift").arg(i);
            r.Note = QStringLiteral("A note that is a little longer than the title, number %1.").arg(i * 7);
            r.X = i * 0.25;
            r.Y = -i * 1.5;
            r.Size = qint64(i) * 1024;
            r.Visible = i % 2 == 0;
            r.Locked = i % 3 == 0;
            r.Bounds = QRectF(i, i + 0.5, 100, 40.25);
            r.Changed = start.addSecs(i * 61);
            r.Tags = {QStringLiteral("a%1").arg(i % 10), QStringLiteral("b")};
            r.Order = RecordCount - i;
            list.append(r);
        }
        return list;
    }();
    return records;
}

template <class TSerializer>
void BM_Write(benchmark::State& state)
{
    const QMetaType type = QMetaType::fromType<QList<TBenchRecord>>();
    // Wrapped before the loop, so that only the serializer's construction and its work are timed.
    const QVariant value = QVariant::fromValue(Records());
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray doc = TSerializer(type).Serialize(value);
        bytes = doc.size();
        benchmark::DoNotOptimize(doc);
    }
    // The two flags turn records per second into seconds per record: 50 ms for an iteration is
    // 200,000 records a second, shown as 5 us.
    state.counters["per_record"] =
        benchmark::Counter(double(RecordCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["document_bytes"] = double(bytes);
}

template <class TSerializer>
void BM_Read(benchmark::State& state)
{
    const QMetaType type = QMetaType::fromType<QList<TBenchRecord>>();
    const QByteArray doc = TSerializer(type).Serialize(QVariant::fromValue(Records()));
    for (auto _ : state) {
        QVariant back = TSerializer(type).Deserialize(doc);
        // Compares only the number of records, not their members; the check runs inside the timed
        // loop.
        if (back.value<QList<TBenchRecord>>().size() != RecordCount)
            state.SkipWithError("records lost on reading");
        benchmark::DoNotOptimize(back);
    }
    state.counters["per_record"] =
        benchmark::Counter(double(RecordCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// The times shown in milliseconds are for the whole list; per_record holds the share of one
// record.
BENCHMARK_TEMPLATE(BM_Write, TXmlSerializer)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, TXmlSerializer)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, TJsonSerializer)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, TJsonSerializer)->Unit(benchmark::kMillisecond);

// The main supplied here creates no QCoreApplication, so the benchmarked code has to work without
// one.
BENCHMARK_MAIN();

#include "SerialBench.moc"
