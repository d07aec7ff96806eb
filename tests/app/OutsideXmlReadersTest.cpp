// Every reader of XML that comes from outside (files, archives, the clipboard, the network)
// is fed elements nested deeper than any document of ours: each refuses it as it is read,
// by the one depth bound, instead of walking it into a stack overflow or writing it back
// with indentation that grows with the square of the depth. The same shape nested a few
// levels is read, so that the bound, and nothing else, is what refuses.
#include <gtest/gtest.h>

#include <functional>

#include "PCommon/Access/UWirePermissionDocument.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Serial/Tavren.Serial.Xml.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "app/UComFragment.h"
#include "cloud/UNoticeData.h"
#include "components/model/UWireIconAssets.h"
#include "components/model/UWireRepeaterIntf.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/interaction/UWireLinksData.h"
#include "libraries/icons/UIconLibDocument.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "support/TestSupport.h"

namespace {

QByteArray Nested(const QByteArray& AHead, int ALevels, const QByteArray& ATail)
{
    QByteArray text = AHead;
    text.reserve(AHead.size() + ALevels * 7 + ATail.size());
    for (int i = 0; i < ALevels; ++i)
        text += "<e>";
    for (int i = 0; i < ALevels; ++i)
        text += "</e>";
    return text + ATail;
}

// The reason the reader gives for refusing the text, or empty when it reads it.
using TRead = std::function<QString(const QByteArray&)>;

template <class E>
TRead Raising(std::function<void(const QByteArray&)> ARead)
{
    return [ARead](const QByteArray& AText) {
        try {
            ARead(AText);
        } catch (const E& e) {
            return e.Message().isEmpty() ? QStringLiteral("refused") : e.Message();
        }
        return QString();
    };
}

TRead Accepting(std::function<bool(const QByteArray&)> ARead)
{
    return [ARead](const QByteArray& AText) { return ARead(AText) ? QString() : QStringLiteral("refused"); };
}

} // namespace

TEST(OutsideXmlReaders, EachRefusesNestingBeyondTheBoundAsItReads)
{
    testsupport::TempFolder tmp;
    const QByteArray sheetTag(kClipboardSheetTag);
    const struct {
        const char* Name;
        QByteArray Head, Tail;
        TRead Read;
        // Whether the reader's own words name the bound (the others only say no).
        bool Says;
    } readers[] = {
        {"a sheet on the clipboard", "<" + sheetTag + " pageID=\"x\">", "</" + sheetTag + ">",
         [](const QByteArray& A) { return TCopyHelper::CheckSheet(QString::fromUtf8(A)); }, true},
        {"a component fragment", "<" + sheetTag + " version=\"5.3\">", "</" + sheetTag + ">",
         Raising<ETavrenError>([&tmp](const QByteArray& A) {
             TZipArchive zip;
             zip.Write(QStringLiteral("index.xml"), A);
             TComFragment::UnpackFragment(zip.Commit(), tmp.path());
         }),
         true},
        {"a project's index", "<project>", "</project>",
         Raising<EProjectFormatError>([](const QByteArray& A) {
             pugi::xml_document doc;
             LoadProjectXml(doc, A);
         }),
         true},
        {"a style library index", "<libs>", "</libs>",
         Raising<ETavrenError>([](const QByteArray& A) { TStyleLibraryIndex(QStringLiteral("/nonexistent")).LoadFromStream(A); }),
         true},
        {"an icon library index", "<lib>", "</lib>",
         Raising<Exception>([](const QByteArray& A) { TIconLibDocument().LoadFromBytes(A); }), true},
        {"links in a file or on the clipboard", "<links>", "</links>",
         Raising<Exception>([](const QByteArray& A) { TWireLinks().ImportFromXMLStr(QString::fromUtf8(A)); }), true},
        {"a serialized object", "<TFoo>", "</TFoo>",
         Raising<Exception>([](const QByteArray& A) { TXmlSerializer(QMetaType::fromType<QString>()).Deserialize(A); }),
         true},
        {"an SVG picture", "<svg xmlns=\"http://www.w3.org/2000/svg\">", "</svg>",
         [](const QByteArray& A) { return CheckSvgSource(A); }, true},
        {"an SVG picture stripped of its size", "<svg width=\"4\">", "</svg>",
         Raising<Exception>([](const QByteArray& A) { StripSvgSizeAttributes(A); }), true},
        {"the permission table from the service", "<permissions>", "</permissions>",
         Raising<ETavrenError>([](const QByteArray& A) { (void)TPermissionDocument(A); }), false},
        {"the notices cached from the service", "<notices>", "</notices>",
         Accepting([&tmp](const QByteArray& A) { return TCustomNotices().LoadFromFile(tmp.write(QStringLiteral("n.xml"), A)); }),
         false},
        {"a pasted sheet checked for a repeater's cell", "<c><control controlTypeID=\"Label\">", "</control></c>",
         Accepting([](const QByteArray& A) { return RepeaterAcceptsXML(QString::fromUtf8(A)); }), false},
        // Left as it came, for the reader it goes on to (which refuses it with the reason).
        {"an imported sheet brought up to date", "<c>\n", "\n</c>",
         Accepting([](const QByteArray& A) { return UpgradeXmlData(QString::fromUtf8(A), 3) != QString::fromUtf8(A); }),
         false},
    };
    const QString bound = QStringLiteral("more than %1 levels").arg(MaxXmlElementDepth);
    for (const auto& r : readers) {
        SCOPED_TRACE(r.Name);
        const QString shallow = r.Read(Nested(r.Head, 20, r.Tail));
        EXPECT_FALSE(shallow.contains(bound)) << shallow.toStdString();
        if (!r.Says) {
            EXPECT_EQ(shallow, QString());
        }
        for (const int levels : {MaxXmlElementDepth, 100000}) {
            const QString deep = r.Read(Nested(r.Head, levels, r.Tail));
            EXPECT_FALSE(deep.isEmpty()) << levels;
            if (r.Says) {
                EXPECT_TRUE(deep.contains(bound)) << levels << ": " << deep.toStdString();
            }
        }
    }
}
