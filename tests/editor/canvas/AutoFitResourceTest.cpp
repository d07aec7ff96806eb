// Data fill's content: the catalogue "resource.cfg" as shipped and as users' disks may hold
// it (damaged in many ways), the resource folder prepared from the packaged archive, and the
// values the builders make (names, dates, addresses, filler text, pictures).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include "PCommon/Language/UMessageID.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UAutoFitResource.h"
#include "support/MessageOverride.h"
#include "support/TestSupport.h"

namespace {

const QString kArchive = QStringLiteral(WIREFOLD_AUTOFIT_ARCHIVE);

// A catalogue of two names each, one date format and one address pattern.
const QByteArray kSmallCatalogue = R"({"version": 5, "categorys": {
  "ftText": {"title": {"en": "Text"}, "items": {
    "dtPeopleName": {"title": {"en": "Names"}, "items": {
      "ptMale": {"title": {"en": "Male"}, "items": {"en": "Adam,Bert"}},
      "ptFamale": {"title": {"en": "Female"}, "items": {"en": "Cora,Dina"}},
      "ptBoth": {"title": {"en": "Both"}, "items": {"en": ""}}}},
    "dtDates": {"title": {"en": "Dates"}, "items": {"f": {"en": "yyyy-mm-dd|hh:nn"}}},
    "dtEmail": {"title": {"en": "Mail"}, "items": {"names": {"en": "Eva"}, "domain": {"en": "%s@example.com"}}},
    "dtText": {"title": {"en": "Filler"}}}},
  "ftImage": {"title": {"en": "Pictures"}, "items": {"two": {"title": {"en": "Two"}}, "none": {"title": {"en": "None"}}}}}})";

// Chance fixed for a test: every draw answers by the rule given.
class FixedRandom {
public:
    explicit FixedRandom(TAutoFitRandom ARule) { SetAutoFitRandom(std::move(ARule)); }
    ~FixedRandom() { SetAutoFitRandom(nullptr); }
};

QString WritePicture(const QString& AFile)
{
    QDir().mkpath(QFileInfo(AFile).absolutePath());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(AFile, "PNG"));
    return AFile;
}

class AutoFitResourceTest : public ::testing::Test {
protected:
    QString Cfg() const { return FDir.file(QStringLiteral("resource.cfg")); }
    TAutoFitCategorys& Load(const QByteArray& AText)
    {
        FDir.write(QStringLiteral("resource.cfg"), AText);
        FCatalogue = std::make_unique<TAutoFitCategorys>(Cfg());
        FCatalogue->Reload(QStringLiteral("en"));
        return *FCatalogue;
    }
    TAutoFitParams Text(TAutoFitTextDataType AType, const QVariant& AInfo = QVariant()) const
    {
        TAutoFitParams p;
        p.StringDataType = AType;
        p.AdditionalInfo = AInfo;
        return p;
    }

    testsupport::TempFolder FDir;
    std::unique_ptr<TAutoFitCategorys> FCatalogue;
};

TEST_F(AutoFitResourceTest, TheShippedResourcesOfferEveryKindInTheirForm)
{
    // The build's archive, put in place as a first start does.
    const QString folder = FDir.file(QStringLiteral("fill"));
    QString error;
    ASSERT_TRUE(DoExtractResource(kArchive, folder, &error));
    EXPECT_EQ(error.toStdString(), "");
    TAutoFitCategorys catalogue(QDir(folder).filePath(QStringLiteral("resource.cfg")));
    catalogue.Reload(QStringLiteral("en"));
    ASSERT_TRUE(catalogue.IsLoaded());
    EXPECT_EQ(catalogue.Version(), AutoFitResourceVersion);
    EXPECT_EQ(catalogue.Count(), 2);
    TStringResourceCategory* text = catalogue.TextCategory();
    ASSERT_NE(text, nullptr);
    for (TAutoFitTextDataType type : {TAutoFitTextDataType::dtPeopleName, TAutoFitTextDataType::dtDates,
                                      TAutoFitTextDataType::dtEmail, TAutoFitTextDataType::dtText}) {
        ASSERT_NE(text->GetItem(type), nullptr) << int(type);
        EXPECT_FALSE(text->GetItem(type)->Title().isEmpty()) << int(type);
    }
    TStringResourceChildCategory* names = text->GetItem(TAutoFitTextDataType::dtPeopleName);
    for (int kind : {0, 1, 2})
        ASSERT_NE(names->GetItem(kind), nullptr) << kind;
    EXPECT_GE(names->GetItem(0)->FInfo.split(',').size(), 10);
    EXPECT_GE(names->GetItem(1)->FInfo.split(',').size(), 10);
    ASSERT_NE(text->GetItem(TAutoFitTextDataType::dtEmail)->GetItem(QStringLiteral("domain")), nullptr);
    EXPECT_FALSE(text->GetItem(TAutoFitTextDataType::dtDates)->FItems.empty());

    // Every picture category has readable pictures, the "_e" folder's among them.
    TResourceCategory* images = catalogue.GetResourceCfg(TAutoFitType::ftImage);
    ASSERT_NE(images, nullptr);
    ASSERT_GE(images->FItems.size(), 2u);
    TAutoFitImageResourceBuilder pictures(&catalogue);
    for (const auto& child : images->FItems) {
        const QString key = static_cast<TImageResourceChildCategory*>(child.get())->FCategory;
        const QStringList files = pictures.Candidates(key);
        EXPECT_GE(files.size(), 3) << key.toStdString();
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.contains(key + "_e/"); }))
            << key.toStdString();
    }
}

TEST_F(AutoFitResourceTest, ACatalogueReadsItsKindsEntriesAndTitles)
{
    TAutoFitCategorys& c = Load(kSmallCatalogue);
    ASSERT_TRUE(c.IsLoaded());
    EXPECT_EQ(c.GetResourceCfg(TAutoFitType::ftText)->Title(), "Text");
    TStringResourceChildCategory* names = c.TextCategory()->GetItem(TAutoFitTextDataType::dtPeopleName);
    EXPECT_EQ(names->Title(), "Names");
    // People entries are keyed by their ordinal, the others by their key text.
    EXPECT_EQ(names->GetItem(1)->FTitle, "Female");
    EXPECT_EQ(names->GetItem(1)->FInfo, "Cora,Dina");
    EXPECT_EQ(c.TextCategory()->GetItem(TAutoFitTextDataType::dtEmail)->GetItem(QStringLiteral("names"))->FInfo, "Eva");
    // Picture kinds keep the file's order.
    TResourceCategory* images = c.GetResourceCfg(TAutoFitType::ftImage);
    ASSERT_EQ(images->FItems.size(), 2u);
    EXPECT_EQ(static_cast<TImageResourceChildCategory*>(images->FItems[0].get())->FCategory, "two");
    EXPECT_EQ(static_cast<TImageResourceChildCategory*>(images->FItems[1].get())->FCategory, "none");

    // Another language without captions reads them as empty texts.
    c.Reload(QStringLiteral("jp"));
    ASSERT_TRUE(c.IsLoaded());
    EXPECT_EQ(c.TextCategory()->Title(), "");

    // Without the picture category, one category is loaded.
    TAutoFitCategorys& textOnly = Load(R"({"version": 3, "categorys": {"ftText": {"title": {"en": "T"}}}})");
    EXPECT_EQ(textOnly.Count(), 1);
    EXPECT_EQ(textOnly.Version(), 3);
    EXPECT_EQ(textOnly.GetResourceCfg(TAutoFitType::ftImage), nullptr);
}

TEST_F(AutoFitResourceTest, ADamagedCatalogueOffersNothingAndThePackagedOneComesBack)
{
    static const char kBinary[] = "\x00\xff\xfe{\"version\":5";
    const struct {
        const char* Name;
        QByteArray Text;
    } cases[] = {
        {"empty file", ""},
        {"not JSON", "this is no catalogue"},
        {"cut short", kSmallCatalogue.left(kSmallCatalogue.size() / 2)},
        {"an array", "[1, 2, 3]"},
        {"no categories", R"({"version": 5})"},
        {"categories as a list", R"({"version": 5, "categorys": ["ftText"]})"},
        {"a title of a number", R"({"version": 5, "categorys": {"ftText": {"title": 12}}})"},
        {"kinds as text", R"({"version": 5, "categorys": {"ftText": {"items": "dtText"}}})"},
        {"entries as a list", R"({"version": 5, "categorys": {"ftText": {"items": {"dtEmail": {"items": [1]}}}}})"},
        {"a picture kind of a number", R"({"version": 5, "categorys": {"ftImage": {"items": {"a": 3}}}})"},
        {"binary bytes", QByteArray(kBinary, sizeof(kBinary) - 1)},
    };
    const QString folder = FDir.file(QStringLiteral("fill"));
    for (const auto& c : cases) {
        // The catalogue reads as nothing at all, without an exception.
        TAutoFitCategorys& catalogue = Load(c.Text);
        EXPECT_FALSE(catalogue.IsLoaded()) << c.Name;
        EXPECT_EQ(catalogue.Count(), 0) << c.Name;
        EXPECT_EQ(catalogue.Version(), 0) << c.Name;
        EXPECT_FALSE(catalogue.LastError().isEmpty()) << c.Name;

        // In the resource folder, the next start replaces it with the packaged one, also
        // when the damaged file claims the packaged version.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("resource.cfg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Text);
        f.close();
        EXPECT_TRUE(DoExtractResource(kArchive, folder)) << c.Name;
        TAutoFitCategorys restored(f.fileName());
        restored.Reload(QStringLiteral("en"));
        EXPECT_TRUE(restored.IsLoaded()) << c.Name;
        EXPECT_EQ(restored.Count(), 2) << c.Name;
    }
}

TEST_F(AutoFitResourceTest, TheResourceFolderIsExtractedOnlyWhenNeededAndNeverFromADamagedArchive)
{
    const QString folder = FDir.file(QStringLiteral("fill"));
    const QString cfg = QDir(folder).filePath(QStringLiteral("resource.cfg"));
    // First start: extracted; second start: the version is there, nothing happens.
    ASSERT_TRUE(DoExtractResource(kArchive, folder));
    ASSERT_TRUE(QFileInfo::exists(cfg));
    EXPECT_FALSE(DoExtractResource(kArchive, folder));
    // A deleted catalogue or an older version is extracted again.
    QFile::remove(cfg);
    EXPECT_TRUE(DoExtractResource(kArchive, folder));
    {
        TAutoFitCategorys c(cfg);
        c.Reload(QStringLiteral("en"));
        c.Resave(4);
        EXPECT_EQ(TAutoFitCategorys::ReadVersion(cfg), 4);
        // The stamp keeps the content.
        c.Reload(QStringLiteral("en"));
        EXPECT_EQ(c.Count(), 2);
    }
    EXPECT_TRUE(DoExtractResource(kArchive, folder));
    EXPECT_EQ(TAutoFitCategorys::ReadVersion(cfg), AutoFitResourceVersion);

    // An old folder and a damaged or hostile archive: the folder stays as it was.
    const QString marker = QDir(folder).filePath(QStringLiteral("image/people/mine.png"));
    WritePicture(marker);
    TAutoFitCategorys(cfg).Resave(4);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } archives[] = {{"garbage", QByteArray("PK\x03\x04 not really a zip")}, {"empty", QByteArray()}};
    for (const auto& a : archives) {
        const QString file = FDir.write(QStringLiteral("bad.zip"), a.Bytes);
        QString error;
        EXPECT_TRUE(DoExtractResource(file, folder, &error)) << a.Name;
        EXPECT_FALSE(error.isEmpty()) << a.Name;
        EXPECT_TRUE(QFileInfo::exists(marker)) << a.Name;
        EXPECT_EQ(TAutoFitCategorys::ReadVersion(cfg), 4) << a.Name;
    }
    // No archive at all: nothing changes.
    EXPECT_FALSE(DoExtractResource(FDir.file(QStringLiteral("missing.zip")), folder));
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(AutoFitResourceTest, NamesAndAddressesComeFromTheirLists)
{
    TAutoFitCategorys& c = Load(kSmallCatalogue);
    TAutoFitStringResourceBuilder b(&c);
    const auto draws = [&](const TAutoFitParams& AParams) {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i)
            seen << b.GetResource(AParams);
        return seen;
    };
    EXPECT_EQ(draws(Text(TAutoFitTextDataType::dtPeopleName, 0)), (QSet<QString>{"Adam", "Bert"}));
    EXPECT_EQ(draws(Text(TAutoFitTextDataType::dtPeopleName, 1)), (QSet<QString>{"Cora", "Dina"}));
    // Both: the men's and the women's lists together.
    EXPECT_EQ(draws(Text(TAutoFitTextDataType::dtPeopleName, 2)), (QSet<QString>{"Adam", "Bert", "Cora", "Dina"}));
    // The name goes lower-cased into the pattern.
    EXPECT_EQ(b.GetResource(Text(TAutoFitTextDataType::dtEmail)), "eva@example.com");

    // Three values from two names: all three come, the first two different.
    const QStringList three = b.GetResources(Text(TAutoFitTextDataType::dtPeopleName, 0), 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_NE(three[0], three[1]);
    // Thirty or more may repeat once thirty are there; fewer different values still fill up.
    EXPECT_EQ(b.GetResources(Text(TAutoFitTextDataType::dtPeopleName, 2), 40).size(), 40);

    // Missing payloads give nothing, and a pattern's other "%" stays plain text.
    TAutoFitCategorys& broken = Load(R"({"version": 5, "categorys": {"ftText": {"items": {
        "dtPeopleName": {"items": {}}, "dtEmail": {"items": {"names": {"en": "Ole"}, "domain": {"en": "%d%n%s@x.org"}}}}}}})");
    TAutoFitStringResourceBuilder bb(&broken);
    EXPECT_EQ(bb.GetResource(Text(TAutoFitTextDataType::dtPeopleName, 0)), "");
    EXPECT_TRUE(bb.GetResources(Text(TAutoFitTextDataType::dtPeopleName, 0), 3).isEmpty());
    EXPECT_EQ(bb.GetResource(Text(TAutoFitTextDataType::dtEmail)), "%d%nole@x.org");
}

TEST_F(AutoFitResourceTest, DatesFollowTheirFormatsAndLanguages)
{
    const QDateTime d(QDate(2021, 3, 7), QTime(9, 5, 4), Qt::UTC);
    EXPECT_EQ(FormatAutoFitDate(d, "yyyy-mm-dd", TWireLangCode::en_US), "2021-03-07");
    // A time-only format separates with ":"; a format with both shows its time once.
    EXPECT_EQ(FormatAutoFitDate(d, "hh:nn:ss", TWireLangCode::en_US), "09:05:04");
    EXPECT_EQ(FormatAutoFitDate(d, "yyyy/mm/dd hh:nn", TWireLangCode::en_US), "2021/03/07 09:05");
    // The long Chinese form: numerals and units, the day with "R", the weekday with "X".
    const testsupport::MessageOverride texts(
        {{msgAutoFitTextNum, QString::fromUtf8("〇,一,二,三,四,五,六,七,八,九")},
         {msgAutoFitMonthText, QString::fromUtf8("一,二,三,四,五,六,七,八,九,十,十一,十二")},
         {msgAutoFitDateText, QString::fromUtf8("一,二,三,四,五,六,七,八,九")},
         {msgAutoFitWeekText, QString::fromUtf8("星期一,星期二,星期三,星期四,星期五,星期六,星期日")},
         {msgAutoFitYearUnit, QString::fromUtf8("年")},
         {msgAutoFitMothUnit, QString::fromUtf8("月")},
         {msgAutoFitDateUnit, QString::fromUtf8("日")}});
    EXPECT_EQ(FormatAutoFitDate(d, "N", TWireLangCode::zh_CN), QString::fromUtf8("二〇二一年三月"));
    EXPECT_EQ(FormatAutoFitDate(d, "NRX", TWireLangCode::zh_TW), QString::fromUtf8("二〇二一年三月七日星期日"));
    // Elsewhere "N" is the classic letter of the minutes.
    EXPECT_EQ(FormatAutoFitDate(d, "yyyy N", TWireLangCode::en_US), "2021 5") << "the long form is for the eastern languages only";

    // A drawn date lies within ten years before now.
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
    SetAutoFitClock([now] { return now; });
    TAutoFitCategorys& c = Load(kSmallCatalogue);
    TAutoFitStringResourceBuilder b(&c);
    b.SetLanguage(TWireLangCode::en_US);
    for (int i = 0; i < 50; ++i) {
        const QDate date = QDate::fromString(b.GetResource(Text(TAutoFitTextDataType::dtDates, "yyyy-mm-dd")), "yyyy-MM-dd");
        ASSERT_TRUE(date.isValid());
        EXPECT_LE(date, now.date());
        EXPECT_GT(date, now.date().addYears(-11));
    }
    {
        // The farthest draw: 9 years, 11 months, 29 days and 23:59:59 back.
        const FixedRandom last([](int ACount) { return ACount - 1; });
        EXPECT_EQ(b.GetResource(Text(TAutoFitTextDataType::dtDates, "yyyy-mm-dd hh:nn:ss")), "2016-12-16 12:00:01");
    }
    SetAutoFitClock(nullptr);
}

TEST_F(AutoFitResourceTest, FillerTextKeepsItsLengthsAndHasNoOuterBlanks)
{
    for (int i = 0; i < 200; ++i) {
        TAutoFitParams p = Text(TAutoFitTextDataType::dtText);
        p.TextLength = {10, 30};
        p.NeedMultiText = true;
        const QString multi = TAutoFitStringResourceBuilder::FillerText(p);
        EXPECT_LE(multi.size(), 30);
        EXPECT_GE(multi.size(), 1);
        EXPECT_EQ(multi, multi.trimmed());
        p.NeedMultiText = false;
        const QString one = TAutoFitStringResourceBuilder::FillerText(p);
        EXPECT_LE(one.size(), 30);
        EXPECT_FALSE(one.isEmpty()) << "a fill never empties a text";
    }
    // Long texts: several paragraphs, each opening with four blanks after the first.
    TAutoFitParams p = Text(TAutoFitTextDataType::dtText);
    p.TextLength = {400, 500};
    p.NeedMultiText = true;
    const QString text = TAutoFitStringResourceBuilder::FillerText(p);
    EXPECT_GE(text.size(), 390);
    EXPECT_LE(text.size(), 500);
    // Equal bounds give that length, less a blank cut off its end.
    p.TextLength = {50, 50};
    const QString fifty = TAutoFitStringResourceBuilder::FillerText(p);
    EXPECT_LE(fifty.size(), 50);
    EXPECT_GE(fifty.size(), 40);
}

TEST_F(AutoFitResourceTest, PicturesComeEachOnceBeforeAnyRepeatsAndOnlyReadableOnes)
{
    TAutoFitCategorys& c = Load(kSmallCatalogue);
    const QString a = WritePicture(FDir.file("image/two/a.png"));
    const QString b = WritePicture(FDir.file("image/two_e/b.png"));
    // A damaged picture and a stray file are not offered: they would empty the image.
    FDir.write(QStringLiteral("image/two/broken.png"), "\x89PNG not a picture");
    FDir.write(QStringLiteral("image/two/notes.txt"), "hello");
    QDir().mkpath(FDir.file("image/none"));
    TAutoFitImageResourceBuilder builder(&c);
    TAutoFitParams p;
    p.FitType = TAutoFitType::ftImage;
    p.ImageCategory = QStringLiteral("two");
    EXPECT_EQ(builder.Candidates("two"), (QStringList{QFileInfo(a).absoluteFilePath(), QFileInfo(b).absoluteFilePath()}));
    for (int i = 0; i < 20; ++i) {
        const QStringList three = builder.GetResources(p, 3);
        ASSERT_EQ(three.size(), 3);
        EXPECT_EQ(QSet<QString>(three.begin(), three.begin() + 2).size(), 2) << "both before a repeat";
    }
    EXPECT_TRUE(QStringList({QFileInfo(a).absoluteFilePath(), QFileInfo(b).absoluteFilePath()})
                    .contains(builder.GetResource(p)));
    // Empty, missing and escaping categories give nothing.
    for (const char* category : {"none", "missing", "../two", "two/../two", ""}) {
        p.ImageCategory = QString::fromLatin1(category);
        EXPECT_EQ(builder.GetResource(p), "") << category;
        EXPECT_TRUE(builder.GetResources(p, 3).isEmpty()) << category;
    }
    // Only the two fit types have builders.
    EXPECT_TRUE(dynamic_cast<TAutoFitImageResourceBuilder*>(CreateResourceBuilder(TAutoFitType::ftImage, &c).get()));
    try {
        CreateResourceBuilder(TAutoFitType(7), &c);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unkown fitType");
    }
}

} // namespace
