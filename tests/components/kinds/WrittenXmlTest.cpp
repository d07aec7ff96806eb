// What a save writes must not drift: every registered kind, as built and with its values
// changed (the base values, each Boolean property flipped, each enumerated property at its
// last value, numbers moved, texts with characters that need escaping), written into one
// controls element and compared with the saved fixture byte for byte. A faster writer that
// drops, reorders or spells a value differently fails here.
#include "KindsTestSupport.h"

#include "components/model/UWireComStates.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <exception>
#include <sstream>
#include <gtest/gtest.h>

namespace {

QString RawText(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// Every base value away from its default, states, a link and an interaction entry.
void ChangeBaseValues(TWireComponent* com)
{
    com->SetSize(QSizeF(130.5, 61.5));
    com->SetPoisition(12.5f, 9);
    com->SetRepeatID(QStringLiteral("REP-7"));
    com->SetCaption(QStringLiteral("Caption <b> & \"q\" é"));
    com->SetIsLocked(true, false);
    com->SetSizeLocked(true);
    com->SetColor(0x80FF0000u);
    com->SetBorderColor(0xFF00FF00u);
    com->SetBorderVisible(!com->BorderVisible());
    com->SetIsAutoSize(!com->IsAutoSize());
    com->SetStatus(TWireComStatus2::WsDisabled);
    TRange alpha(0.3f, 0, 1, 0.1f);
    com->SetAlpha(&alpha);
    com->SetIsCommentCom(true);
    com->SetCanMove(false);
    com->SetAlias(QStringLiteral("名前 one&two"));
    TRange rotation(-12.25f, -360, 360, 1);
    com->SetRotation(&rotation);
    com->SetExternalURL(QStringLiteral("https://example.com/a?b=c&d=e"));
    com->SetRemarkText(QStringLiteral("line one\nline two <x>"));
    com->SetShowVerticalScrollBar(true);
    TRange progress(37.9f, 0, 100, 10);
    com->SetVScrollProgress(&progress);
    com->SetShowHorizontalScrollBar(true);
    com->SetHScrollProgress(&progress);
    com->SetUseShadowEffect(true);
    com->SetShadowColor(0xFF123456u);
    TRange offset(7, 0, 10, 1), angle(90, 0, 360, 45), blur(0.1f, 0, 1, 0.1f);
    com->SetShadowOffset(&offset);
    com->SetShadowAngle(&angle);
    com->SetShadowBlur(&blur);

    TWireComState text(QStringLiteral("Text"), QStringLiteral("state_mouseOver"));
    text.SetValue(QStringLiteral("a b&c"));
    text.SetIsChecked(true);
    com->States()->UpdateItem(&text);
    TWireComState width(QStringLiteral("Width"), QStringLiteral("state_mouseDown"));
    width.SetValue(12.5f);
    width.SetIsChecked(false);
    com->States()->UpdateItem(&width);

    TWireLinkArea area;
    area.SetCoords(0.5f, 0, 130, 61.25f);
    com->Links()->Item(0)->FArea.Assign(area);
    com->Links()->Item(0)->SetTargetPageID(QStringLiteral("PAGE-2"));
    com->SyncEntryAreaFromLink(0);
    TInteractiveEntry* entry = com->InteractiveEntries()->Item(0);
    com->AddInteractiveCmd(entry, QStringLiteral("atClick"), com, QStringLiteral("Rotate"), true);
}

// The kind's own properties moved away from what they were: Booleans flipped, enumerations
// to their last value, numbers moved, texts extended. A value a kind refuses is named in
// the returned text (which is compared with the rest), so a refusal that changes shows too.
QString ChangeOwnProperties(TWireComponent* com)
{
    QString refused;
    const QMetaObject* meta = com->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!prop.isWritable() || !prop.isReadable())
            continue;
        const QVariant old = prop.read(com);
        QVariant next;
        if (prop.isEnumType() && !prop.isFlagType()) {
            const QMetaEnum e = prop.enumerator();
            const int value = e.value(e.keyCount() - 1);
            next = QVariant(prop.metaType(), &value);
        } else {
            switch (prop.metaType().id()) {
            case QMetaType::Bool: next = !old.toBool(); break;
            case QMetaType::Int: next = old.toInt() + 1; break;
            case QMetaType::UInt: next = old.toUInt() ^ 0x00102030u; break;
            case QMetaType::Float: next = old.toFloat() + 1.25f; break;
            case QMetaType::Double: next = old.toDouble() + 1.25; break;
            case QMetaType::QString:
                // Texts that hold a structure of their own keep it; plain texts grow.
                if (!old.toString().contains(QLatin1Char('{')) && !old.toString().contains(QLatin1Char('[')))
                    next = old.toString() + QStringLiteral(" é&<x>");
                break;
            default: break;
            }
        }
        if (!next.isValid())
            continue;
        try {
            prop.write(com, next);
        } catch (const std::exception& e) {
            refused += QStringLiteral("%1 refused: %2\n").arg(QLatin1String(prop.name()), QString::fromUtf8(e.what()));
        }
    }
    return refused;
}

// Generated identifiers differ at every run: each is replaced by a fixed mark.
QString WithoutGuids(QString text)
{
    static const QRegularExpression guid(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    return text.replace(guid, QStringLiteral("GUID"));
}

QString WriteEveryKind(TWirePlatform APlatform)
{
    QString all;
    int index = 0;
    for (const TWireKindRow& row : WireKindTable()) {
        for (const bool changed : {false, true}) {
            KindPageLayer page(APlatform);
            TWireComponent* com = page.Add(row.TypeID);
            EXPECT_NE(com, nullptr) << row.TypeID.toStdString();
            if (!com)
                continue;
            com->_ResetID_(QStringLiteral("C-%1").arg(index++));
            QString refused;
            if (changed) {
                ChangeBaseValues(com);
                refused = ChangeOwnProperties(com);
            }
            pugi::xml_document doc;
            pugi::xml_node controls = doc.append_child("controls");
            com->ComPropertyToXML(controls.append_child("control"));
            all += refused + WithoutGuids(RawText(controls.first_child())) + QLatin1Char('\n');
        }
    }
    return all;
}

// The mobile page writes most kinds as the web page does: its fixture holds only the lines
// that differ, each after its line number and a tab.
QStringList Expected(const QStringList& AWeb, const QString& AMobileLines)
{
    QStringList lines = AWeb;
    for (const QString& l : AMobileLines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = l.indexOf(QLatin1Char('\t'));
        const qsizetype at = l.left(tab).toLongLong() - 1;
        EXPECT_TRUE(tab > 0 && at >= 0 && at < lines.size()) << l.left(80).toStdString();
        if (tab > 0 && at >= 0 && at < lines.size())
            lines[at] = l.mid(tab + 1);
    }
    return lines;
}

} // namespace

TEST(WrittenXml, EveryKindAsBuiltAndChangedWritesTheSavedText)
{
    EnsureKindEnvironment();
    const auto fixture = [](const char* name) {
        return QString::fromUtf8(testsupport::readFile(testsupport::fixturePath(QStringLiteral("pages/") + QLatin1String(name))));
    };
    const QStringList web = fixture("every-kind-written-web.txt").split(QLatin1Char('\n'));
    ASSERT_GT(web.size(), 2 * WireKindTable().size());
    const std::pair<TWirePlatform, QStringList> cases[] = {
        {TWirePlatform::WtWeb, web},
        {TWirePlatform::WtMobile, Expected(web, fixture("every-kind-written-mobile-lines.txt"))}};
    for (const auto& [platform, want] : cases) {
        SCOPED_TRACE(int(platform));
        const QString written = WriteEveryKind(platform);
        const QStringList got = written.split(QLatin1Char('\n'));
        if (got == want)
            continue;
        // The first line that differs, and the whole text for a closer look.
        qsizetype line = 0;
        while (line < got.size() && line < want.size() && got[line] == want[line])
            ++line;
        const QString actualPath = QDir::temp().filePath(QStringLiteral("every-kind-written-%1.txt").arg(int(platform)));
        QFile out(actualPath);
        if (out.open(QIODevice::WriteOnly))
            out.write(written.toUtf8());
        ADD_FAILURE() << "line " << line + 1 << " differs\n  written:  "
                      << (line < got.size() ? got[line] : QString()).toStdString() << "\n  expected: "
                      << (line < want.size() ? want[line] : QString()).toStdString()
                      << "\nwhole text written to " << actualPath.toStdString();
    }
}
