// Icon and icon-font assets: the value objects' text forms, library assets with their
// temporary copies, SVG clean-up, and refusal of untrusted or broken SVG and icon files.
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireIconAssets.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <atomic>
#include <thread>
#include <vector>

namespace {
QByteArray PngBytes(QColor AColor, int ASize = 8)
{
    return testsupport::SolidPngBytes(AColor, ASize);
}

// The single opaque rectangle fills the whole view box, so a pixel taken well inside a rendered
// image must be plain black, or the tint colour when one is given. The id and the title are there
// for the clean-up test, which checks that they survive.
const QByteArray KSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" id="g"><title>t</title><rect x="0" y="0" width="24" height="24" fill="#000"/></svg>)";

// A library that hands out its assets' data and records what it was asked.
class FakeIconLib : public IIconAssetLib {
public:
    // Shows up as the prefix in "L_e61a.svg" and as the font name in "L#58906#...", so changing it
    // changes those expected texts.
    QString Name = QStringLiteral("L");
    QByteArray Data;
    // Goes up once per request, which lets the tests prove that a repeated read is served by the
    // asset itself.
    int Loads = 0;
    QStringList Recent;
    QString GetLibName() const override { return Name; }
    // IDs are stored, not pointers, so the list stays readable after the asset is cleared.
    void AddRecent(TWireBaseIconAsset* AAsset) override { Recent << AAsset->ID(); }
    void CallLoadResource(TWireBaseIconAsset* AAsset) override
    {
        ++Loads;
        // The data goes back into the asset before the call returns, so the getter that asked for
        // it can answer at once. Broken data takes the same path.
        AAsset->Load(Data);
    }
};
} // namespace

TEST(IconAssetValues, TextFormsAndParsing)
{
    // The text splits at the first '#' only: "a#b#c" gives ID "a" and URL "b#c". Text without a
    // '#' is all URL, and a value counts as empty when its ID is missing, even if it has a URL.
    const struct { const char* text; const char* id; const char* url; bool empty; } icons[] = {
        { "abc#C:\\t\\x.png", "abc", "C:\\t\\x.png", false },
        { "x.png", "", "x.png", true },
        { "a#b#c", "a", "b#c", false },
        { "#", "", "", true },
    };
    for (const auto& k : icons) {
        TIconAssetData v;
        v.ParseValue(QString::fromLatin1(k.text));
        EXPECT_EQ(v.GetID(), k.id) << k.text;
        EXPECT_EQ(v.GetURL(), k.url) << k.text;
        EXPECT_EQ(v.IsEmpty(), k.empty) << k.text;
        // The separator is written even when a side is empty, so "x.png" comes back as "#x.png"
        // and does not repeat its input.
        EXPECT_EQ(v.ToValue().toString(), QString::fromLatin1(k.id) + '#' + k.url) << k.text;
    }
    TIconAssetData keep;
    keep.SetID("abc");
    EXPECT_EQ(keep.ToValue().toString(), "abc#");
    // A null variant changes nothing; it does not clear the value, so the ID set above must still
    // be there.
    keep.ParseValue(QVariant());
    EXPECT_EQ(keep.GetID(), "abc");
    EXPECT_THROW(keep.ToString(), Exception);

    // The parts are font name, decimal code and URL. A code that is missing or no number becomes
    // -1. The value is empty unless it has both a name and a code: "Font1#12" is usable without a
    // URL, while "#5#u" is empty for want of a name.
    const struct { const char* text; const char* font; int code; const char* url; bool empty; } glyphs[] = {
        { "Font1#59418#C:\\t\\g.svg", "Font1", 59418, "C:\\t\\g.svg", false },
        { "Font1#abc#", "Font1", -1, "", true },
        { "Font1#12", "Font1", 12, "", false },
        { "#5#u", "", 5, "u", true },
        { "plain", "plain", -1, "", true },
    };
    for (const auto& k : glyphs) {
        TSvgAssetData v;
        v.ParseValue(QString::fromLatin1(k.text));
        EXPECT_EQ(v.GetIconFontName(), k.font) << k.text;
        EXPECT_EQ(v.GetIconFontCode(), k.code) << k.text;
        EXPECT_EQ(v.GetURL(), k.url) << k.text;
        EXPECT_EQ(v.IsEmpty(), k.empty) << k.text;
    }
    TSvgAssetData g;
    g.ParseValue(QStringLiteral("F#7#/a/b.svg"));
    EXPECT_EQ(g.ToValue().toString(), "F#7#/a/b.svg");
    g.Clear();
    EXPECT_TRUE(g.IsEmpty());
    // Clearing puts the code back to -1, the same mark that an unreadable code gets, rather than
    // to 0.
    EXPECT_EQ(g.GetIconFontCode(), -1);
}

TEST(IconAssetValues, BitmapLoadsFromTheFileAndRefusesWhatCannotBeRead)
{
    testsupport::TempFolder dir;
    const QString png = dir.write("a.png", PngBytes(Qt::red));
    TIconAssetData v;
    // Everything after the first '#' is taken as the path, so the ID in front can be any text
    // without one.
    v.ParseValue("id#" + png);
    EXPECT_EQ(v.GetBitmap().pixelColor(1, 1), QColor(Qt::red));

    // A file far above the icon limit is never read; the path is dropped.
    const QString huge = dir.file("huge.png");
    {
        // The inner block closes the file before the value tries to load it. Resizing gives it a
        // length of 104,857,600 bytes without the test having to build that much data.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    }
    TIconAssetData big;
    big.ParseValue("id#" + huge);
    EXPECT_TRUE(big.GetBitmap().isNull());
    EXPECT_TRUE(big.GetURL().isEmpty());

    // A missing file leaves the path alone and gives no picture.
    TIconAssetData missing;
    missing.ParseValue("id#" + dir.file("none.png"));
    EXPECT_TRUE(missing.GetBitmap().isNull());
    // Unlike the oversized file above, a file that is absent now keeps its path in the value.
    EXPECT_FALSE(missing.GetURL().isEmpty());
}

TEST(IconAssets, BitmapComesFromTheLibraryAndItsCopyIsReused)
{
    FakeIconLib lib;
    lib.Data = PngBytes(Qt::green);
    TWireIconAsset asset(&lib);
    asset.SetID("home");
    // The asset starts with nothing but an ID; this first read makes it fetch the data from the
    // library. The second read below must leave the load count at 1.
    EXPECT_EQ(asset.Bitmap().pixelColor(0, 0), QColor(Qt::green));
    asset.Bitmap();
    EXPECT_EQ(lib.Loads, 1);

    const QString first = asset.URL();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.endsWith(".png"));
    EXPECT_EQ(QImage(first).pixelColor(0, 0), QColor(Qt::green));
    // While the temporary copy exists, the same path is given again.
    EXPECT_EQ(asset.URL(), first);
    // Deleting the copy behind the asset's back must be noticed: the next call writes a new file
    // under a new name instead of returning a dead path.
    QFile::remove(first);
    const QString second = asset.URL();
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo::exists(second));

    // Values made through the adapter carry the asset's picture, ID and copy.
    TIconAssetAdapter adapter(&asset);
    TIconAssetData value;
    value.Assign(&adapter);
    EXPECT_EQ(value.GetID(), "home");
    // Compared with the second path, because the first file is gone by now.
    EXPECT_EQ(value.GetURL(), second);
    EXPECT_EQ(value.GetBitmap().pixelColor(0, 0), QColor(Qt::green));

    asset.AddRecent();
    EXPECT_EQ(lib.Recent, QStringList({ "home" }));
    // The copy has no library to ask, so its picture can only have come across with Assign. It is
    // taken before the original is cleared.
    TWireIconAsset copy;
    copy.Assign(&asset);
    EXPECT_EQ(copy.ID(), "home");
    EXPECT_TRUE(copy.HasBitmap());
    asset.Clear();
    EXPECT_TRUE(asset.ID().isEmpty());
    EXPECT_FALSE(asset.HasBitmap());

    // Data that is no picture leaves none.
    lib.Data = "not a picture";
    TWireIconAsset broken(&lib);
    broken.SetID("x");
    EXPECT_TRUE(broken.Bitmap().isNull());
    // With no picture there is nothing to write, so no temporary file is named.
    EXPECT_TRUE(broken.URL().isEmpty());
}

TEST(SvgAssets, IdsCodesContentsAndCopies)
{
    FakeIconLib lib;
    lib.Data = KSquareSvg;
    TWireSvgAsset asset(&lib);
    asset.SetID("e61a.svg");
    EXPECT_EQ(asset.ID(), "L_e61a.svg");
    // The part before ".svg" is read as hexadecimal: e61a is 14*4096 + 6*256 + 1*16 + 10 = 58906.
    EXPECT_EQ(asset.Code(), 58906);
    EXPECT_EQ(asset.InternalCode(), "e61a.svg");
    // With a library set, the name must be a hexadecimal number; "home" is not, so the conversion
    // error reaches the caller.
    EXPECT_THROW(asset.SetID("home.svg"), EConvertError);

    TWireSvgAsset glyph(&lib);
    glyph.SetID("e61a.svg");
    ASSERT_TRUE(glyph.Contents().has_value());
    EXPECT_EQ(*glyph.Contents(), KSquareSvg);
    // Contents was called twice above for this asset, and setting the ID of the other one loads
    // nothing, so one request is the total for the shared library.
    EXPECT_EQ(lib.Loads, 1);
    const std::optional<QStringList> svg = glyph.Svg();
    ASSERT_TRUE(svg.has_value());
    // Svg gives the lines of the cleaned picture, without the root's size attributes, while
    // Contents keeps the original bytes.
    EXPECT_FALSE(svg->join('\n').contains("viewBox"));
    const QString url = glyph.URL();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_TRUE(url.endsWith(".svg"));
    // The temporary copy is written from the original contents, not from the cleaned lines.
    EXPECT_EQ(testsupport::readFile(url), KSquareSvg);
    EXPECT_EQ(glyph.URL(), url);

    TSvgAssetAdapter adapter(&glyph);
    TSvgAssetData value;
    value.Assign(&adapter);
    // The value takes the library's name as its font name and the code in decimal, followed by the
    // path of the existing copy.
    EXPECT_EQ(value.ToValue().toString(), "L#58906#" + url);

    TWireSvgAsset copy;
    copy.Assign(&glyph);
    EXPECT_EQ(copy.Contents(), glyph.Contents());
    glyph.Clear();
    EXPECT_EQ(glyph.Code(), -1);
    EXPECT_EQ(glyph.SearchIndex(), -1);
    EXPECT_FALSE(glyph.Svg().has_value());

    // Without a library the ID is kept as given and no code is read.
    TWireSvgAsset loose;
    // "zz" is no hexadecimal number, yet it is accepted here; the check above applies only when a
    // library is set.
    loose.SetID("zz.svg");
    EXPECT_EQ(loose.ID(), "zz.svg");
    EXPECT_EQ(loose.Code(), -1);
    EXPECT_FALSE(loose.Contents().has_value());
    EXPECT_TRUE(loose.URL().isEmpty());
}

TEST(SvgAssets, StripSizeAttributesKeepsEverythingElse)
{
    const QByteArray out = StripSvgSizeAttributes(KSquareSvg);
    EXPECT_FALSE(out.contains("viewBox"));
    // This exact run of attributes occurs only in the root element. The rectangle has its own
    // width and height, which must stay, as the check on "<rect" shows.
    EXPECT_FALSE(out.contains("width=\"24\" height=\"24\" viewBox"));
    EXPECT_TRUE(out.contains("id=\"g\""));
    EXPECT_TRUE(out.contains("<title>t</title>"));
    EXPECT_TRUE(out.contains("<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\""));
    EXPECT_TRUE(StripSvgSizeAttributes(QByteArray()).isEmpty());
    // The closing tag does not match the open element, so this is not well-formed XML and is
    // reported by an exception, unlike empty input, which gives empty output.
    EXPECT_THROW(StripSvgSizeAttributes("<svg><unclosed></svg>"), Exception);
    // A picture nesting 100,000 groups would be written back as some 5 GB of indentation.
    QByteArray deep = "<svg>";
    // As many groups are closed as are opened, so the text is well-formed and only its depth can
    // be the reason for the exception.
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    EXPECT_THROW(StripSvgSizeAttributes(deep + "</svg>"), Exception);
    // Non-ASCII text is written as character references; entities stay unexpanded.
    const QByteArray text = StripSvgSizeAttributes(
        QString::fromUtf8("<svg width=\"1\"><text>\xC3\xA9</text></svg>").toUtf8());
    // The two bytes C3 A9 are U+00E9, which is 233 in decimal.
    EXPECT_TRUE(text.contains("&#233;"));
    for (char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(SvgRendering, UntrustedOrBrokenSvgIsRefused)
{
    // A reference to "#r" stays inside the picture and is allowed, while addresses in an href or
    // in a style are refused. The entity case is refused for declaring entities at all, small as
    // its text is. The last case holds kMaxSvgBytes spaces, so its tags alone push it over the
    // limit.
    const struct { const char* name; QByteArray svg; bool refused; } cases[] = {
        { "plain", KSquareSvg, false },
        { "internal reference", R"X(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="4" height="4"><defs><rect id="r" width="4" height="4"/></defs><use xlink:href="#r"/></svg>)X", false },
        { "external image", R"X(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="file:///etc/passwd" width="4" height="4"/></svg>)X", true },
        { "remote href", R"X(<svg xmlns="http://www.w3.org/2000/svg"><image href='http://example.invalid/a.png'/></svg>)X", true },
        { "style url", R"X(<svg xmlns="http://www.w3.org/2000/svg"><rect style="fill:url(http://x.invalid/p)"/></svg>)X", true },
        { "entities", R"X(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;">]><svg xmlns="http://www.w3.org/2000/svg"><text>&b;</text></svg>)X", true },
        { "too large", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">") + QByteArray(kMaxSvgBytes, ' ') + "</svg>", true },
    };
    // CheckSvgSource answers with the reason for refusal; an empty text means the picture is
    // accepted.
    for (const auto& k : cases)
        EXPECT_EQ(!CheckSvgSource(k.svg).isEmpty(), k.refused) << k.name;
    for (const auto& k : cases) {
        // Rendering must apply the same refusal by itself, so a caller that skips the check still
        // gets a null image.
        if (k.refused) {
            EXPECT_TRUE(RenderSvgImage(k.svg, QSize(16, 16)).isNull()) << k.name;
        }
    }

    // Failures of every kind here end in a null image and not in an exception: broken XML, plain
    // text, a target with no width, and a file that does not exist.
    EXPECT_TRUE(RenderSvgImage("<svg><broken", QSize(16, 16)).isNull());
    EXPECT_TRUE(RenderSvgImage("not svg at all", QSize(16, 16)).isNull());
    EXPECT_TRUE(RenderSvgImage(KSquareSvg, QSize(0, 16)).isNull());
    EXPECT_TRUE(RenderSvgFile("/nonexistent/file.svg", QSize(16, 16)).isNull());
}

TEST(SvgRendering, AStandardDocumentTypeLineIsKeptAndEntitiesAreRefused)
{
    // Many tools write the grammar's identifiers above the picture; that line declares
    // nothing and the renderer never fetches the grammar. What could declare an entity, or
    // use one declared elsewhere, is refused.
    const QByteArray square = KSquareSvg;
    const QByteArray xmlHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)" "\n";
    // Ends in '>', which the table below removes with chopped(1) to put an internal subset in
    // before the declaration closes.
    const QByteArray svg11 = R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)";
    // Well-formed and in the right namespace, so the depth of nesting is all that can get it
    // refused.
    QByteArray deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    deep += "</svg>";
    // The quot, amp, lt, gt and apos references are built into XML, and &#65; and &#x42; name the
    // characters A and B directly, so none needs a declaration. Any other name, such as &nbsp; or
    // &xxe;, does need one and is refused even when the picture itself declares nothing.
    const struct {
        const char* name;
        QByteArray svg;
        bool refused;
    } cases[] = {
        {"public and system identifiers", xmlHead + svg11 + "\n<!-- drawn by a tool -->\n" + square, false},
        {"identifiers over two lines", "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.0//EN'\n  'http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd'>" + square, false},
        {"a system identifier only", R"(<!DOCTYPE svg SYSTEM "svg11.dtd">)" + square, false},
        {"the name only", "<!DOCTYPE svg>" + square, false},
        {"predefined and character references", R"X(<svg xmlns="http://www.w3.org/2000/svg"><text x="1" y="1" font-family="&quot;a&quot;">&lt;&amp;&gt;&#65;&#x42;&apos;</text></svg>)X", false},
        {"an internal subset", svg11.chopped(1) + R"( [ <!ATTLIST svg x CDATA "1"> ]>)" + square, true},
        {"an entity declared in the subset", svg11.chopped(1) + R"X( [ <!ENTITY ns_svg "http://www.w3.org/2000/svg"> ]><svg xmlns="&ns_svg;"/>)X", true},
        {"a parameter entity from outside", R"X(<!DOCTYPE svg [<!ENTITY % p SYSTEM "http://example.invalid/p.dtd"> %p;]><svg/>)X", true},
        {"a system identifier and an entity it would declare", R"X(<!DOCTYPE svg SYSTEM "http://example.invalid/x.dtd"><svg xmlns="http://www.w3.org/2000/svg"><text>&xxe;</text></svg>)X", true},
        {"a standard line and an undeclared entity in an attribute", svg11 + R"X(<svg xmlns="http://www.w3.org/2000/svg"><rect width="&w;" height="4"/></svg>)X", true},
        {"an undeclared entity without a document type", R"X(<svg xmlns="http://www.w3.org/2000/svg"><text>&nbsp;</text></svg>)X", true},
        {"100,000 nested groups", deep, true},
        {"no XML", "<svg><rect></svg>", true},
    };
    for (const auto& k : cases) {
        const QString why = CheckSvgSource(k.svg);
        EXPECT_EQ(!why.isEmpty(), k.refused) << k.name << ": " << why.toStdString();
        if (!k.refused) {
            // An accepted picture must also draw; otherwise the check and the renderer would
            // disagree about what is valid.
            EXPECT_FALSE(RenderSvgImage(k.svg, QSize(16, 16)).isNull()) << k.name;
        }
    }
    // The middle pixel shows that the square was really painted below the header lines, not just
    // that an image came back.
    EXPECT_EQ(RenderSvgImage(xmlHead + svg11 + square, QSize(16, 16)).pixelColor(8, 8), QColor(Qt::black));
}

TEST(SvgRendering, GlyphsAreTintedAndCachedAcrossThreads)
{
    // The cache is shared by the whole process and other tests fill it, so the counts below hold
    // only from an empty start.
    ClearSvgImageCache();
    const QImage plain = RenderSvgImage(KSquareSvg, QSize(16, 16));
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.pixelColor(8, 8), QColor(Qt::black));
    const QImage red = RenderSvgImage(KSquareSvg, QSize(16, 16), 0xFFFF0000u);
    EXPECT_EQ(red.pixelColor(8, 8), QColor(Qt::red));
    // Same picture and size but a different tint: the tint is part of what tells entries apart, so
    // there are two.
    EXPECT_EQ(SvgImageCacheCount(), 2);

    std::atomic<int> bad { 0 };
    std::vector<std::thread> threads;
    // Each thread gets its own copy of t; by reference it would read a loop variable that changes,
    // and then ends, while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The widths run from 8 to 12, and t shifts the start, so the threads ask for
                // different sizes at first and then overlap. Pixel (4, 4) lies inside even the
                // smallest image.
                const QImage img = RenderSvgImage(KSquareSvg, QSize(8 + (i + t) % 5, 8), 0xFF0000FFu);
                if (img.isNull() || img.pixelColor(4, 4) != QColor(Qt::blue))
                    ++bad;
            }
        });
    // The results may be read only after all workers have ended, and destroying a thread that was
    // not joined would end the program.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad, 0);
    // Two entries from before plus one for each of the five widths; the 200 requests must not
    // leave duplicates.
    EXPECT_EQ(SvgImageCacheCount(), 2 + 5);
}

TEST(TempCopies, EqualFilesShareOneCopyAndFailuresGiveNoPath)
{
    testsupport::TempFolder dir;
    const QString a = dir.write("a.png", PngBytes(Qt::blue));
    // Same bytes under another name and folder, so an equal path below shows that the copy is
    // chosen by content and not by source path.
    const QString b = dir.write("sub/b.png", PngBytes(Qt::blue));
    const QString ca = CopyToTempFolder(a);
    const QString cb = CopyToTempFolder(b);
    ASSERT_FALSE(ca.isEmpty());
    EXPECT_EQ(ca, cb);
    EXPECT_TRUE(ca.endsWith(".png"));
    EXPECT_EQ(testsupport::readFile(ca), testsupport::readFile(a));

    // Off the main thread a failure is not shown, only answered with an empty path.
    QString missing = QStringLiteral("<unset>");
    // The variable starts as "<unset>", so an empty text afterwards proves that the worker stored
    // an answer.
    std::thread worker([&] { missing = CopyToTempFolder(dir.file("nothing.png")); });
    worker.join();
    EXPECT_TRUE(missing.isEmpty());
}

TEST(ImportImage, WithoutADialogNothingIsImported)
{
    SetImportImageDialog({});
    // The picture and the path start with old values to show that both are reset when there is no
    // dialog.
    QImage bitmap(4, 4, QImage::Format_ARGB32);
    QString url = QStringLiteral("old");
    bool origin = false;
    ShowImportImageDialog(false, bitmap, url, origin, false, QSize(10, 10));
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_TRUE(url.isEmpty());
}

TEST(ImportImage, LocalFilesAreCopiedAndWebImagesSaved)
{
    testsupport::TempFolder dir;
    const QString local = dir.write("photo.png", PngBytes(Qt::yellow));
    int shown = 0;
    QString source;
    // The source is captured by reference, so each value set below before a call is what the
    // dialog reports in that call.
    SetImportImageDialog([&](TImportImageRequest& r) {
        ++shown;
        EXPECT_TRUE(r.IsMobileProject);
        EXPECT_EQ(r.TargetSize, QSize(30, 20));
        r.Bitmap = QImage(local);
        r.SourceURL = source;
        r.IsOriginSize = true;
        // A second call while the dialog is open returns at once.
        QImage inner;
        QString innerUrl = "x";
        bool o = false;
        // This call comes from inside the handler. Without the guard it would enter the handler
        // again without end; the count of 1 checked below confirms that it did not.
        ShowImportImageDialog(true, inner, innerUrl, o, false, QSize());
        EXPECT_TRUE(inner.isNull());
        EXPECT_TRUE(innerUrl.isEmpty());
        return true;
    });
    QImage bitmap;
    QString url;
    bool origin = false;
    source = local;
    ShowImportImageDialog(true, bitmap, url, origin, true, QSize(30, 20));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(origin);
    EXPECT_FALSE(bitmap.isNull());
    EXPECT_EQ(testsupport::readFile(url), testsupport::readFile(local));

    // The extension comes from the path part of the address: the query is dropped, PNG becomes
    // lower case, jpeg is shortened to jpg, and an address without one gets .jpg.
    const struct { const char* web; const char* ext; } webs[] = {
        { "https://img.invalid/a/photo.PNG?x=1", ".png" }, { "http://img.invalid/b.jpeg", ".jpg" },
        { "https://img.invalid/noext", ".jpg" } };
    for (const auto& w : webs) {
        source = QString::fromLatin1(w.web);
        // Hosts under .invalid never resolve, so the saved file has to come from the bitmap that
        // the dialog supplied.
        ShowImportImageDialog(true, bitmap, url, origin, true, QSize(30, 20));
        EXPECT_TRUE(url.endsWith(w.ext)) << w.web << " " << url.toStdString();
        EXPECT_TRUE(QFileInfo::exists(url)) << w.web;
        EXPECT_EQ(QFileInfo(url).completeBaseName().size(), 10);
    }
    // The handler refers to local variables of this test and must not outlive them.
    SetImportImageDialog({});
}
