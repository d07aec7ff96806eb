/*
 * Turns the page tree of the open project into text, CSV, HTML, Markdown, XML or a diagram
 * picture, shows the result as a preview and saves it. The dialog keeps one preview per export
 * kind, and the list row, the preview's index and the kind's value are the same number. Choosing a
 * row or changing the scope or the hidden-pages choice passes the scope to that preview and
 * rebuilds it, from a walk over the nodes for text or through the diagram worker for pictures.
 * Export writes what the preview holds, so a preview has to be built before it is saved. The
 * choices are read from the export options at the first show and written back when the dialog is
 * done.
 */
#include "PWirefold/Export/FormExportTree.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <functional>

using namespace FormExportTree;

namespace FormExportTree {

namespace {

// The builders end their lines with this, and BuildCsv also splits its own text by it, so both
// uses have to stay the same string.
const QString KCrLf = QStringLiteral("\r\n");

// The type alone decides: a module counts as a folder even when it has no children. A null node
// gives false.
bool IsFolder(const TWireAbstractNode* ANode) { return dynamic_cast<const TWireModule*>(ANode) != nullptr; }

// Left out with its branch: deleted in a team project, or hidden when hidden pages are not wanted.
bool IsSkipped(const TWireAbstractNode* ANode, bool AIncludeHidden)
{
    // A node without a document passes the deleted test and is judged by its visibility alone.
    const TWireAbstractDocument* doc = ANode->GetDocument();
    // The deleted mark counts in team projects only, and there it wins over AIncludeHidden: a
    // deleted page stays out even when hidden pages are wanted.
    if (doc && doc->IsTeamProjectType() && ANode->IsDeleted())
        return true;
    return !AIncludeHidden && !ANode->IsShowNode();
}

// A folder titled Login becomes [Login], a page stays Login. The brackets are added before any
// escaping, so callers escape the whole result.
QString NodeTitle(const TWireAbstractNode* ANode)
{
    const QString title = ANode->TitleWithIndex();
    return IsFolder(ANode) ? QLatin1Char('[') + title + QLatin1Char(']') : title;
}

// Depth first, parents before children, over the shown descendants of ARoot.
void WalkShown(const TWireAbstractNode* ARoot, bool AIncludeHidden,
               const std::function<void(const TWireAbstractNode*)>& ABefore,
               const std::function<void(const TWireAbstractNode*)>& AAfter = nullptr)
{
    // ARoot itself is neither tested nor reported, so the caller writes the root's own line and
    // checks whether the root may be shown.
    for (const TWireAbstractNode* child : ARoot->NodeItems()) {
        // Going on to the next child here also drops everything below the skipped one, because the
        // recursion further down is not reached.
        if (IsSkipped(child, AIncludeHidden))
            continue;
        ABefore(child);
        WalkShown(child, AIncludeHidden, ABefore, AAfter);
        // Runs once the whole branch below the child has been reported, which is the moment to
        // close a tag opened in ABefore. Without AAfter the walk only reports on the way down.
        if (AAfter)
            AAfter(child);
    }
}

// Uses the same test as WalkShown, so the answer is true exactly when the walk would report at
// least one child of ANode.
bool HasShownChild(const TWireAbstractNode* ANode, bool AIncludeHidden)
{
    const TWireNodeList items = ANode->NodeItems();
    return std::any_of(items.begin(), items.end(),
                       [AIncludeHidden](const TWireAbstractNode* c) { return !IsSkipped(c, AIncludeHidden); });
}

// A negative count gives an empty string, so a level may be passed without a check.
QString Tabs(int ACount) { return QString(std::max(0, ACount), QLatin1Char('\t')); }

QString CsvEscape(const QString& ATitle)
{
    QString out;
    out.reserve(ATitle.size());
    for (const QChar c : ATitle) {
        if (c == QLatin1Char(','))
            out += QStringLiteral("\",\"");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\"\"\"\"");
        else
            out += c;
    }
    return out;
}

// Lays the tree out with one column per level. A first child continues its parent's line, a later
// sibling starts a new line with empty columns up to its own. With root R, its children A and B,
// and A1 and A2 under A, the lines are R,A,A1 then ,,A2 then ,B which is padded to ,B, at the end.
QString BuildCsv(const TWireAbstractNode* ARoot, bool AIncludeHidden)
{
    // Columns are counted from the exported root, so a branch deep in the project still starts in
    // the first column.
    const int rootLevel = ARoot->Level();
    int maxLevel = 0;
    QString text;
    // The deepest level is gathered during the same walk, since the number of columns is known
    // only when all shown nodes have been visited.
    WalkShown(ARoot, AIncludeHidden, [&](const TWireAbstractNode* N) {
        maxLevel = std::max(maxLevel, N->Level());
        const TWireNodeList siblings = N->ParentNode()->NodeItems();
        const bool first = !siblings.isEmpty() && siblings.first() == N;
        // One comma moves a first child one column right of its parent on the same line. Another
        // node opens a line of its own and needs a comma per level below the root: a node at level
        // 3 under a root at level 1 gets two.
        text += first ? QStringLiteral(",") : QString(std::max(0, N->Level() - rootLevel), QLatin1Char(','));
        text += CsvEscape(NodeTitle(N));
        if (N->NodeItemsWithoutHide().isEmpty())
            text += KCrLf;
    });
    // The root goes in front last. The first node of the walk began with a comma, so it lands
    // right behind the root's title.
    text = CsvEscape(NodeTitle(ARoot)) + text;
    QStringList lines = text.split(KCrLf);
    // A list of lines has no empty entry after the last line break.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // This is the number of commas in a full line. With no shown descendants maxLevel stays 0, the
    // result is not positive and no line is padded.
    const int columns = maxLevel - rootLevel;
    // Starts behind the first line, so the one that holds the root's title gets no padding.
    for (int i = 1; i < lines.size(); ++i) {
        const int missing = columns - int(lines[i].count(QLatin1Char(',')));
        if (missing > 0)
            lines[i] += QString(missing, QLatin1Char(','));
    }
    QString out;
    for (const QString& line : lines)
        out += line + KCrLf;
    return out;
}

// Writes the tree as nested lists. The items are collected in a string of their own during the
// walk and set into the page's frame afterwards.
QString BuildHtml(const TWireAbstractNode* ARoot, bool AIncludeHidden)
{
    QString t;
    t += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                        "\"http://www.w3.org/TR/html4/loose.dtd\">") + KCrLf;
    t += QStringLiteral("<head>") + KCrLf;
    t += QStringLiteral("<title>") + EncodeHtmlTitle(ARoot->Title(), -1) + QStringLiteral("</title>") + KCrLf;
    for (const char* line : {"<style type=\"text/css\">", "li { list-style: none;  margin: 0; }", "p { margin: 0; }",
                             "span.l { color: red; font-weight: bold; }",
                             "a.mapnode:link {text-decoration: none; color: black; }",
                             "a.mapnode:visited {text-decoration: none; color: black; }",
                             "a.mapnode:active {text-decoration: none; color: black; }",
                             "a.mapnode:hover {text-decoration: none; color: black; background: #eeeee0; }",
                             "</style>",
                             "<!-- ^ Position is not set to relative / absolute here because of Mozilla -->",
                             "</head>"})
        t += QString::fromLatin1(line) + KCrLf;
    QString items;
    WalkShown(
        ARoot, AIncludeHidden,
        [&](const TWireAbstractNode* N) {
            const QString T = Tabs(N->Level());
            // The limit of 255 is measured on the encoded text, brackets and entities included.
            // Each é becomes the six characters &#233; so a page title made of them keeps 42 (252
            // characters), as a 43rd would reach 258.
            const QString text = EncodeHtmlTitle(NodeTitle(N), 255);
            // Whether a node has children counts the left-out ones too.
            if (!N->NodeItems().isEmpty())
                items += T + QStringLiteral("<li>") + text + KCrLf + T + QStringLiteral("\t<ul>") + KCrLf;
            else
                items += T + QStringLiteral("<li>") + text + QStringLiteral("</li>") + KCrLf;
        },
        [&](const TWireAbstractNode* N) {
            // Has to be the same question that was asked on the way down: the end tags may be
            // written only for an item whose list was opened there.
            if (N->NodeItems().isEmpty())
                return;
            const QString T = Tabs(N->Level());
            items += T + QStringLiteral("\t</ul>") + KCrLf + T + QStringLiteral("</li>") + KCrLf;
        });
    t += QStringLiteral("<body><p>") + EncodeHtmlTitle(ARoot->Title(), -1) + KCrLf + QStringLiteral("<ul>") + KCrLf +
         items + KCrLf + QStringLiteral("</ul>") + KCrLf + QStringLiteral("</body>") + KCrLf + QStringLiteral("</html>");
    return t;
}

// Writes one element per shown node, nested as in the tree, with the title as an attribute. The
// project element stands for ARoot and encloses the others.
QString BuildXml(const TWireAbstractNode* ARoot, bool AIncludeHidden)
{
    QString t = QStringLiteral("<?xml version=\"1.0\" ?>") + KCrLf;
    t += QStringLiteral("<Project Title=\"") + EscapeXmlText(NodeTitle(ARoot)) + QStringLiteral("\">") + KCrLf;
    // The start tag and the end tag both take their name from here, which keeps the pair matching.
    const auto element = [](const TWireAbstractNode* N) {
        return IsFolder(N) ? QStringLiteral("Folder") : QStringLiteral("Page");
    };
    WalkShown(
        ARoot, AIncludeHidden,
        [&](const TWireAbstractNode* N) {
            // A node without shown children closes itself, for example a page Home as <Page
            // Title="Home"/>. Children that are left out do not count, otherwise the element would
            // be opened with nothing inside it.
            t += Tabs(N->Level()) + QLatin1Char('<') + element(N) + QStringLiteral(" Title=\"") +
                 EscapeXmlText(NodeTitle(N)) + QLatin1Char('"') +
                 (HasShownChild(N, AIncludeHidden) ? QStringLiteral(">") : QStringLiteral("/>")) + KCrLf;
        },
        [&](const TWireAbstractNode* N) {
            // Repeats the test used for the start tag. If the two differed, a self-closed element
            // would get an end tag or an open one would miss it.
            if (HasShownChild(N, AIncludeHidden))
                t += Tabs(N->Level()) + QStringLiteral("</") + element(N) + QLatin1Char('>') + KCrLf;
        });
    t += QStringLiteral("</Project>");
    return t;
}

} // namespace

// Picture kinds are drawn and saved by the diagram previews. BuildTreeText gives no text for them,
// and the dialog shows the background, theme and gradient options for them alone.
bool IsPictureKind(TExportKind AKind)
{
    return AKind == TExportKind::etTreeViewImage || AKind == TExportKind::etMindMapImage;
}

// Gives the suffix without a dot. DoExport uses it for the proposed name, the filter and the
// default suffix.
QString KindExtension(TExportKind AKind)
{
    switch (AKind) {
    case TExportKind::etText:
        return QStringLiteral("txt");
    case TExportKind::etCsv:
        return QStringLiteral("csv");
    case TExportKind::etHtml:
        return QStringLiteral("html");
    case TExportKind::etMarkDown:
        return QStringLiteral("md");
    case TExportKind::etXML:
        return QStringLiteral("xml");
    // Both picture kinds end up here.
    default:
        return QStringLiteral("png");
    }
}

// Encodes a title for HTML and, with AMaxLength of 0 or more, limits the length of the encoded
// result. A negative value means no limit. With a limit of 5, the title ab&c gives ab: the entity
// would make 7 characters, and the c behind it is not tried any more.
QString EncodeHtmlTitle(const QString& ATitle, int AMaxLength)
{
    QString out;
    // Goes by code points and not by UTF-16 units, so a character outside the basic plane becomes
    // one reference: U+1F600 gives &#128512; and not two halves of a surrogate pair.
    for (const char32_t code : ATitle.toUcs4()) {
        QString piece;
        switch (code) {
        case U'&':
            piece = QStringLiteral("&amp;");
            break;
        case U'<':
            piece = QStringLiteral("&lt;");
            break;
        case U'>':
            piece = QStringLiteral("&gt;");
            break;
        case U'"':
            piece = QStringLiteral("&quot;");
            break;
        default:
            // Everything from 128 up is written as a number, so the result is pure ASCII and reads
            // the same in whatever encoding the page is opened. The narrowing cast sees only
            // values below 128.
            piece = code >= 128 ? QStringLiteral("&#%1;").arg(quint32(code)) : QString(QChar(char16_t(code)));
        }
        // The cut never splits an entity: a piece that does not fit ends the text.
        if (AMaxLength >= 0 && out.size() + piece.size() > AMaxLength)
            break;
        out += piece;
    }
    return out;
}

// Makes a title fit between the double quotes of an attribute, hence the escaped quote. Other
// characters, surrogate pairs included, pass unit by unit unchanged, since XML text may hold them
// directly.
QString EscapeXmlText(const QString& ATitle)
{
    QString out;
    out.reserve(ATitle.size());
    for (const QChar c : ATitle) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            // Control characters cannot stand in an XML 1.0 document at all.
            out += c.unicode() < 0x20 && c != QLatin1Char('\t') ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

// Gives the text that a text preview shows and later saves. An empty result means there is nothing
// to export for this root.
QString BuildTreeText(TExportKind AKind, const TWireAbstractNode* ARoot, bool AIncludeHidden)
{
    // The root is tested here because WalkShown looks only at children. Without it a hidden root
    // would still put its title and branch into the text. A null root is what ExportRoot returns
    // when nothing is selected.
    if (!ARoot || IsPictureKind(AKind) || IsSkipped(ARoot, AIncludeHidden))
        return QString();
    switch (AKind) {
    case TExportKind::etText: {
        QString t = NodeTitle(ARoot) + KCrLf;
        WalkShown(ARoot, AIncludeHidden,
                  [&](const TWireAbstractNode* N) { t += Tabs(N->Level()) + NodeTitle(N) + KCrLf; });
        return t;
    }
    case TExportKind::etMarkDown: {
        QString t = QStringLiteral("## ") + NodeTitle(ARoot) + KCrLf;
        // Below the heading, a node at level 1 becomes an item without indent and each further
        // level adds a tab, so level 3 gives two tabs and then the dash. A node at level 0 or less
        // is written without a dash.
        WalkShown(ARoot, AIncludeHidden, [&](const TWireAbstractNode* N) {
            t += N->Level() <= 0 ? NodeTitle(N) + KCrLf
                                 : Tabs(N->Level() - 1) + QStringLiteral("- ") + NodeTitle(N) + KCrLf;
        });
        return t;
    }
    case TExportKind::etCsv:
        return BuildCsv(ARoot, AIncludeHidden);
    case TExportKind::etHtml:
        return BuildHtml(ARoot, AIncludeHidden);
    case TExportKind::etXML:
        return BuildXml(ARoot, AIncludeHidden);
    default:
        return QString();
    }
}

// Cuts an area into tiles row by row, without gaps or overlaps; the last column and row are
// narrower when the size is no multiple of ATile. For 2500 x 1000 and tiles of 1000 there is one
// row with widths 1000, 1000 and 500. An empty size gives no tiles. ATile must be above 0, since
// both loops advance by it.
QList<QRect> PictureTiles(const QSize& ASize, int ATile)
{
    QList<QRect> tiles;
    for (int y = 0; y < ASize.height(); y += ATile)
        for (int x = 0; x < ASize.width(); x += ATile)
            tiles.append(QRect(x, y, std::min(ATile, ASize.width() - x), std::min(ATile, ASize.height() - y)));
    return tiles;
}

// Writes the text as UTF-8 with a byte order mark and CR LF after every line. On failure AError
// holds the file's message and the result is false.
bool SaveTreeText(const QString& AText, const QString& AFileName, QString& AError)
{
    // CR LF comes first in the pattern so that the pair counts as one line break and not as two
    // with an empty line between.
    QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Drops the empty piece after a final break. As each line gets its break below, a text ends
    // with exactly one more break than its last line needs to be separated: a\r\nb and a\r\nb\r\n
    // give the same file. An empty text leaves the byte order mark only.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += (line + KCrLf).toUtf8();
    // QSaveFile writes beside the target and replaces it at commit, so an existing file keeps its
    // content when any of the three steps fails. The steps stop at the first failure, and its
    // message is the one reported.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        AError = file.errorString();
        return false;
    }
    return true;
}

bool SaveDiagramPicture(UWireDiagram::TDiagramWorkerContent* AContent, const QString& AFileName, QString& AError,
                        int ATile)
{
    // Kept at 1 x 1 or more, because an image without width or height would be null and be
    // reported below as too large.
    const QSize size(std::max(1, AContent->width()), std::max(1, AContent->height()));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // QImage gives a null image when it cannot allocate the size, so this has to be checked before
    // a painter is opened on it.
    if (picture.isNull()) {
        AError = MessageTexts[msgExportTreePictureTooLarge];
        return false;
    }
    // A new QImage holds undefined pixels. Filling it first leaves every place the content does
    // not paint transparent.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is written.
        QPainter painter(&picture);
        // Each tile is painted straight into its place, clipped to it.
        for (const QRect& tile : PictureTiles(size, ATile)) {
            // Saving and restoring around each tile keeps its clip, and whatever state Paint
            // changes, from reaching the next tile.
            painter.save();
            painter.setClipRect(tile);
            AContent->Paint(painter, tile);
            painter.restore();
        }
    }
    QSaveFile file(AFileName);
    // The file name decides the picture format: plan.JPG gives jpg. A missing suffix, or one Qt
    // has no writer for, falls back to PNG while the file name stays as chosen.
    QByteArray format = QFileInfo(AFileName).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    if (!file.open(QIODevice::WriteOnly)) {
        AError = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        AError = writer.errorString();
        // After this the file can no longer be committed, so a half-written picture does not
        // replace an existing file.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        AError = file.errorString();
        return false;
    }
    return true;
}

} // namespace FormExportTree

// ---- previews ------------------------------------------------------------------------------

TCustomDemo::TCustomDemo(QWidget* AParent, TExportKind AKind) : QWidget(AParent), FKind(AKind) {}

// Stores the project first, because DoSetProject of the diagram preview reads it to pass it on to
// the worker.
void TCustomDemo::SetProject(TProjectManager* AValue)
{
    FProject = AValue;
    DoSetProject();
}

// The hidden-pages choice is stored before DoBuild, which takes it from the member.
void TCustomDemo::Build(bool AForce, bool AIncludeHidden)
{
    Q_UNUSED(AForce);
    FIsShowHideNode = AIncludeHidden;
    FIsFirstDo = false;
    DoBuild();
}

// Finds the node the export starts from: the main module for the whole project, otherwise the
// first selected node, even when several are selected. Null when there is no project, no document,
// no display to ask or no selection.
TWireAbstractNode* TCustomDemo::ExportRoot() const
{
    if (!FProject || !FProject->GetDocument())
        return nullptr;
    if (FScope == TProjectTreeScope::esWhole)
        return FProject->GetDocument()->MainModule();
    IProjectDisplay* display = FProject->Display();
    if (!display)
        return nullptr;
    // The selection list is refreshed before it is read, so that it follows the current state of
    // the tree.
    display->RefreshSelectedPages();
    const QList<TWireAbstractNode*> selected = display->GetSelectedPages();
    return selected.isEmpty() ? nullptr : selected.first();
}

TTextDemo::TTextDemo(QWidget* AParent, TExportKind AKind) : TCustomDemo(AParent, AKind)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    FTextControl = new QLabel(scroll);
    FTextControl->setObjectName(QStringLiteral("TextControl"));
    FTextControl->setWordWrap(false);
    // Plain text is needed because the preview also shows HTML and XML source. With automatic
    // detection the label could render the tags instead of showing them.
    FTextControl->setTextFormat(Qt::PlainText);
    FTextControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTextControl->setContentsMargins(10, 10, 0, 0);
    FTextControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(14);
    FTextControl->setFont(font);
    scroll->setWidget(FTextControl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QString TTextDemo::Text() const { return FTextControl->text(); }

void TTextDemo::DoBuild()
{
    FTextControl->setUpdatesEnabled(false);
    // Tabs show as four blanks' width in the label; the saved text keeps them.
    FTextControl->setText(BuildTreeText(FKind, ExportRoot(), FIsShowHideNode));
    FTextControl->setUpdatesEnabled(true);
}

bool TTextDemo::SaveToFile(const QString& AFileName, QString& AError)
{
    // The label's text is the source of the file, so the saved content is that of the last build
    // even if the project changed since.
    return SaveTreeText(Text(), AFileName, AError);
}

TDiagramDemo::TDiagramDemo(QWidget* AParent, TExportKind AKind, UWireDiagram::TDiagramMode AMode)
    : TCustomDemo(AParent, AKind), FMode(AMode)
{
    FWorker = new UWireDiagram::TDiagramWorker(this);
    FWorker->SetInnerPadding(4);
    FWorker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->SetReadonly(true);
    FWorker->SetMode(AMode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FWorker);
}

void TDiagramDemo::SetMode(UWireDiagram::TDiagramMode AValue)
{
    // The mode is also kept in the member because DoBuild sets it on the worker again at each
    // build.
    FMode = AValue;
    FWorker->SetMode(AValue);
}

void TDiagramDemo::DoSetProject() { FWorker->SetProject(FProject); }

void TDiagramDemo::DoBuild()
{
    // Mode and entry node are set before the build so that it can use them. The last argument
    // tells the worker whether only the selected branch is wanted.
    FWorker->SetMode(FMode);
    FWorker->SetEntryPage(ExportRoot());
    FWorker->BuildFromProject(FIsShowHideNode, FScope == TProjectTreeScope::esSelNodes);
}

bool TDiagramDemo::SaveToFile(const QString& AFileName, QString& AError)
{
    return SaveDiagramPicture(GetContent(), AFileName, AError);
}

// ---- dialog --------------------------------------------------------------------------------

namespace {

// One chooser shared by all dialogs of the program, created at the first call. While it is empty,
// DoExport opens the real file dialog.
TFrm_ExportTree::TChooser& SaveChooser()
{
    static TFrm_ExportTree::TChooser chooser;
    return chooser;
}

// The style sheet is bound to the object's name, so the border and background stay on the bar and
// are not inherited by the labels and buttons inside it. Another name set later would detach the
// style.
QWidget* NewBar(QWidget* AParent, const char* AName, const char* AStyle)
{
    auto* bar = new QWidget(AParent);
    bar->setObjectName(QString::fromLatin1(AName));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QString::fromLatin1(AName), QString::fromLatin1(AStyle)));
    return bar;
}

} // namespace

void TFrm_ExportTree::SetSaveChooser(TChooser AChooser) { SaveChooser() = std::move(AChooser); }

TFrm_ExportTree::TFrm_ExportTree(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ExportTree"));

    FLst_Type = new QListWidget(this);
    FLst_Type->setObjectName(QStringLiteral("Lst_Type"));
    FLst_Type->setFixedWidth(180);

    FRect_Demo = NewBar(this, "Rect_Demo", "border: 1px solid #B9B9B9; background: #FAFAFA;");
    FRect_Demo_top = NewBar(FRect_Demo, "Rect_Demo_top", "border: 1px solid #B9B9B9; background: #C7C7C7;");
    FLab_DemoInfo = new QLabel(FRect_Demo_top);
    FLab_DemoInfo->setObjectName(QStringLiteral("Lab_DemoInfo"));
    auto* top = new QHBoxLayout(FRect_Demo_top);
    top->setContentsMargins(10, 4, 10, 4);
    top->addWidget(FLab_DemoInfo, 1);
    FDemoStack = new QStackedWidget(FRect_Demo);
    FDemoStack->setObjectName(QStringLiteral("DemoStack"));

    FRect_Options = NewBar(FRect_Demo, "Rect_Options", "border: 1px solid #B9B9B9; background: #FAFAFA;");
    FLay_Options_Diagram = new QWidget(FRect_Options);
    FLay_Options_Diagram->setObjectName(QStringLiteral("Lay_Options_Diagram"));
    FChk_ShowBackground = new QCheckBox(FLay_Options_Diagram);
    FChk_ShowBackground->setObjectName(QStringLiteral("Chk_ShowBackground"));
    FLab_BackgroundColor = new QLabel(FLay_Options_Diagram);
    FLab_BackgroundColor->setObjectName(QStringLiteral("Lab_BackgroundColor"));
    FCob_BackgroundColor = new TKvComboColorBox(FLay_Options_Diagram);
    FCob_BackgroundColor->setObjectName(QStringLiteral("Cob_BackgroundColor"));
    FCob_BackgroundColor->setFixedSize(60, 24);
    FLab_theme = new QLabel(FLay_Options_Diagram);
    FLab_theme->setObjectName(QStringLiteral("Lab_theme"));
    FCmb_Theme = new QComboBox(FLay_Options_Diagram);
    FCmb_Theme->setObjectName(QStringLiteral("Cmb_Theme"));
    FChk_Gradient = new QCheckBox(FLay_Options_Diagram);
    FChk_Gradient->setObjectName(QStringLiteral("Chk_Gradient"));
    auto* options = new QHBoxLayout(FLay_Options_Diagram);
    options->setContentsMargins(10, 4, 10, 4);
    options->addWidget(FChk_ShowBackground);
    options->addWidget(FLab_BackgroundColor);
    options->addWidget(FCob_BackgroundColor);
    options->addSpacing(20);
    options->addWidget(FLab_theme);
    options->addWidget(FCmb_Theme);
    options->addSpacing(20);
    options->addWidget(FChk_Gradient);
    options->addStretch(1);
    auto* optionsBar = new QHBoxLayout(FRect_Options);
    optionsBar->setContentsMargins(0, 0, 0, 0);
    optionsBar->addWidget(FLay_Options_Diagram);

    auto* demo = new QVBoxLayout(FRect_Demo);
    demo->setContentsMargins(1, 1, 1, 1);
    demo->setSpacing(0);
    demo->addWidget(FRect_Demo_top);
    demo->addWidget(FDemoStack, 1);
    demo->addWidget(FRect_Options);

    FRect_Setting = NewBar(this, "Rect_Setting", "border-top: 1px solid #E0E0E0;");
    FLab_Scope = new QLabel(FRect_Setting);
    FLab_Scope->setObjectName(QStringLiteral("Lab_Scope"));
    FRad_Whole = new QRadioButton(FRect_Setting);
    FRad_Whole->setObjectName(QStringLiteral("Rad_Whole"));
    FRad_Sel = new QRadioButton(FRect_Setting);
    FRad_Sel->setObjectName(QStringLiteral("Rad_Sel"));
    FScopeGroup = new QButtonGroup(this);
    FScopeGroup->addButton(FRad_Whole);
    FScopeGroup->addButton(FRad_Sel);
    FChk_OpenFolder = new QCheckBox(FRect_Setting);
    FChk_OpenFolder->setObjectName(QStringLiteral("Chk_OpenFolder"));
    FChk_OpenFile = new QCheckBox(FRect_Setting);
    FChk_OpenFile->setObjectName(QStringLiteral("Chk_OpenFile"));
    FChk_ShowHideNode = new QCheckBox(FRect_Setting);
    FChk_ShowHideNode->setObjectName(QStringLiteral("Chk_ShowHideNode"));
    FBtn_Export = new QPushButton(FRect_Setting);
    FBtn_Export->setObjectName(QStringLiteral("Btn_Export"));
    FBtn_Export->setStyleSheet(
        QStringLiteral("QPushButton { background: #FE4066; color: white; border: none; padding: 6px 18px; }"));
    FBtn_Close = new QPushButton(FRect_Setting);
    FBtn_Close->setObjectName(QStringLiteral("Btn_Close"));
    FBtn_Close->setStyleSheet(
        QStringLiteral("QPushButton { background: #E6E6E6; color: #1A1A1A; border: none; padding: 6px 18px; }"));
    // Two rows, the scope and the buttons above the choices, so that the dialog fits a
    // small screen also in languages with longer words.
    auto* setting = new QVBoxLayout(FRect_Setting);
    setting->setContentsMargins(10, 8, 10, 8);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(FLab_Scope);
    scopeRow->addWidget(FRad_Whole);
    scopeRow->addWidget(FRad_Sel);
    scopeRow->addStretch(1);
    scopeRow->addWidget(FBtn_Export);
    scopeRow->addWidget(FBtn_Close);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(FChk_ShowHideNode);
    choiceRow->addWidget(FChk_OpenFolder);
    choiceRow->addWidget(FChk_OpenFile);
    choiceRow->addStretch(1);
    setting->addLayout(scopeRow);
    setting->addLayout(choiceRow);

    auto* body = new QHBoxLayout;
    body->addWidget(FLst_Type);
    body->addWidget(FRect_Demo, 1);
    auto* area = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    area->addLayout(body, 1);
    area->addWidget(FRect_Setting);

    // One list item per kind, each with its preview.
    for (int i = 0; i < KExportKindCount; ++i) {
        // The items and previews are added in the order of the kind values, which CurrentDemo
        // relies on when it uses the row as an index. The items get their texts in
        // InitStringResource.
        const auto kind = TExportKind(i);
        TCustomDemo* preview = nullptr;
        if (kind == TExportKind::etTreeViewImage)
            preview = new TDiagramDemo(FDemoStack, kind, UWireDiagram::TDiagramMode::dmTreeView);
        else if (kind == TExportKind::etMindMapImage)
            preview = new TDiagramDemo(FDemoStack, kind, UWireDiagram::TDiagramMode::dmMindMap);
        else
            preview = new TTextDemo(FDemoStack, kind);
        preview->setObjectName(QStringLiteral("Demo_%1").arg(i));
        FDemoStack->addWidget(preview);
        FDemos.push_back(preview);
        auto* item = new QListWidgetItem(FLst_Type);
        item->setSizeHint(QSize(0, 40));
    }
    // Empty places for the six themes. A place's index is cast to the worker's theme, so their
    // number and order have to agree with the names set in InitStringResource.
    for (int i = 0; i < 6; ++i)
        FCmb_Theme->addItem(QString());

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    // Sized for the screen it shows on (the main window's); the dialog's minimum holds.
    QWidget* main = GetMainForm();
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 900;
    // Takes 85 % of the available height and one and a half times that as width, with the frame's
    // margins on top. A screen with 1080 available gives 918 high and 1377 wide. Without a screen,
    // 900 is assumed.
    const int height = std::min(screenHeight, int(std::lround(screenHeight * 0.85)));
    resize(int(std::lround(height * 1.5)) + KMarginLeft + KMarginRight, height + KMarginTop + KMarginBottom);

    // The picture options start white, shown, with gradient, blue.
    FChk_ShowBackground->setChecked(true);
    FCob_BackgroundColor->SetColor(0xFFFFFFFF);
    FChk_Gradient->setChecked(true);
    FCmb_Theme->setCurrentIndex(0);

    connect(FLst_Type, &QListWidget::currentRowChanged, this, [this] {
        if (!FLoading)
            RefreshDemo();
    });
    connect(FChk_ShowHideNode, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            RefreshDemo();
    });
    // One click raises a toggle for each of the two buttons: the checked one decides.
    connect(FScopeGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* AButton, bool AChecked) {
        if (FLoading || !AChecked)
            return;
        FScope = AButton == FRad_Sel ? TProjectTreeScope::esSelNodes : TProjectTreeScope::esWhole;
        RefreshDemo();
    });
    connect(FChk_ShowBackground, &QCheckBox::toggled, this, [this] { ApplyBackground(); });
    connect(FCob_BackgroundColor, &TKvComboColorBox::Changed, this, [this] { ApplyBackground(); });
    connect(FCmb_Theme, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (auto* diagram = dynamic_cast<TDiagramDemo*>(CurrentDemo()); diagram && AIndex >= 0) {
            diagram->Worker()->SetTheme(UWireDiagram::TWorkerTheme(AIndex));
            // The gradient is put on after the theme, so the check box has the last word on the
            // nodes' styles.
            ApplyGradient();
        }
    });
    connect(FChk_Gradient, &QCheckBox::toggled, this, [this] { ApplyGradient(); });
    connect(FBtn_Export, &QPushButton::clicked, this, [this] { DoExport(); });
    connect(FBtn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TFrm_ExportTree::InitStringResource()
{
    SetTitle(MessageTexts[msgExportProjectTree]);
    FBtn_Export->setText(MessageTexts[msgExport]);
    FBtn_Close->setText(MessageTexts[msgClose]);
    FLab_Scope->setText(MessageTexts[msgScope]);
    FRad_Sel->setText(MessageTexts[msgCurrentSelection]);
    FRad_Whole->setText(MessageTexts[msgWholeProject]);
    FChk_OpenFolder->setText(MessageTexts[msgExportCompleteOpenFolder]);
    FChk_OpenFile->setText(MessageTexts[msgExportCompleteOpenFile]);
    FChk_ShowHideNode->setText(MessageTexts[msgProjectShowOrHideNode]);
    FChk_ShowBackground->setText(MessageTexts[msgShowBackground]);
    FLab_BackgroundColor->setText(MessageTexts[msgBackColor]);
    FLab_theme->setText(MessageTexts[msgTheme]);
    FChk_Gradient->setText(MessageTexts[msgGradient]);
    // The order has to be that of the export kinds, because row i was created for kind i.
    const TWireMessageID kinds[] = {msgExportTreeKind_TreeView, msgExportTreeKind_MindMap, msgExportTreeKind_Text,
                                    msgExportTreeKind_Csv,      msgExportTreeKind_Html,    msgExportTreeKind_MarkDown,
                                    msgExportTreeKind_XML};
    for (int i = 0; i < KExportKindCount && i < FLst_Type->count(); ++i)
        FLst_Type->item(i)->setText(MessageTexts[kinds[i]]);
    const TWireMessageID themes[] = {msgColorBlue, msgColorGreen, msgColorYellow, msgColorRed, msgColorGrey, msgColorBlack};
    for (int i = 0; i < 6 && i < FCmb_Theme->count(); ++i)
        FCmb_Theme->setItemText(i, MessageTexts[themes[i]]);
    // The line above the preview contains the kind's name and has to be made anew when the texts
    // change. Before the first show the stored choices are not loaded yet, so nothing is built.
    if (FIsShown)
        RefreshDemo();
}

// Reaches all previews, not only the current one, as each keeps its own project. The dialog does
// not refresh here, so the manager should be set before the first show builds from it.
void TFrm_ExportTree::SetProjectManager(TProjectManager* AValue)
{
    FProjectManager = AValue;
    for (TCustomDemo* demo : FDemos)
        demo->SetProject(AValue);
}

// Null while no row is selected (row -1); callers check for it.
TCustomDemo* TFrm_ExportTree::CurrentDemo() const
{
    const int row = FLst_Type->currentRow();
    return row >= 0 && row < int(FDemos.size()) ? FDemos[size_t(row)] : nullptr;
}

void TFrm_ExportTree::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The options are loaded at the first show only. A later show keeps what the user has set in
    // the meantime.
    if (FIsShown)
        return;
    FIsShown = true;
    const TExportData* options = GetAppOption()->GetExportData();
    // While this is set, the row, hidden-pages and scope handlers do nothing. Otherwise each
    // restored value could rebuild the preview; one RefreshDemo at the end does it instead.
    FLoading = true;
    FLst_Type->setCurrentRow(0);
    FChk_OpenFolder->setChecked(options->IsTreeAfterOpenFolder);
    FChk_OpenFile->setChecked(options->IsTreeAfterOpenFile);
    FChk_ShowHideNode->setChecked(options->IsShowHideNode);
    // Assigned directly, because the scope group's handler returns early during loading and would
    // not take it over from the button.
    FScope = options->TreeExportScope;
    (FScope == TProjectTreeScope::esSelNodes ? FRad_Sel : FRad_Whole)->setChecked(true);
    FCob_BackgroundColor->SetColor(options->TreeBackgroundColor);
    FChk_ShowBackground->setChecked(options->IsTreeShowBackgrondColor);
    // A stored index outside the six themes is brought back into range: -1 gives 0 and 9 gives 5.
    FCmb_Theme->setCurrentIndex(std::clamp(options->TreeBackgroundTheme, 0, 5));
    FChk_Gradient->setChecked(options->IsTreeGradient);
    FLoading = false;
    RefreshDemo();
}

void TFrm_ExportTree::RefreshDemo()
{
    TCustomDemo* current = CurrentDemo();
    if (!current)
        return;
    FDemoStack->setCurrentWidget(current);
    // The scope goes in before the build, since ExportRoot reads it to find the starting node.
    current->SetScope(FScope);
    current->Build(true, FChk_ShowHideNode->isChecked());
    const TExportKind kind = current->Kind();
    const QString name = FLst_Type->currentItem()->text();
    QString info = name;
    bool large = false;
    FLay_Options_Diagram->setVisible(IsPictureKind(kind));
    FRect_Options->setVisible(IsPictureKind(kind));
    if (auto* diagram = dynamic_cast<TDiagramDemo*>(current)) {
        // Applied after the build, because the gradient is a flag in the nodes' styles and has to
        // reach the nodes just built. The size is read after that.
        ApplyPictureOptions();
        const QSize size = diagram->GetContent()->size();
        info = QStringLiteral("%1 (%2 * %3)").arg(name).arg(size.width()).arg(size.height());
        // Above 6000 in either direction the info line turns red: 6000 x 400 stays dark, 6001 x
        // 400 is red. It is a hint only, and the export remains possible.
        large = size.width() > 6000 || size.height() > 6000;
    } else if (kind == TExportKind::etCsv) {
        info = name + QStringLiteral(" (") + MessageTexts[msgExportTreeCsvCanUseExcelOpen] + QLatin1Char(')');
    }
    FLab_DemoInfo->setText(info);
    FLab_DemoInfo->setStyleSheet(QStringLiteral("color: %1;").arg(large ? QStringLiteral("#FE4066") : QStringLiteral("#1A1A1A")));
}

void TFrm_ExportTree::ApplyPictureOptions()
{
    auto* diagram = dynamic_cast<TDiagramDemo*>(CurrentDemo());
    if (!diagram)
        return;
    ApplyBackground();
    // A combo box without a selection reports -1, which is taken as the first theme.
    diagram->Worker()->SetTheme(UWireDiagram::TWorkerTheme(std::max(0, FCmb_Theme->currentIndex())));
    ApplyGradient();
}

void TFrm_ExportTree::ApplyBackground()
{
    const bool shown = FChk_ShowBackground->isChecked();
    // The colour controls follow the check box before the preview is looked at, so they are right
    // for text kinds too.
    FCob_BackgroundColor->setEnabled(shown);
    FLab_BackgroundColor->setEnabled(shown);
    auto* diagram = dynamic_cast<TDiagramDemo*>(CurrentDemo());
    if (!diagram)
        return;
    const TAlphaColor color = FCob_BackgroundColor->Color();
    // Clearing the top byte makes the colour fully transparent and keeps its red, green and blue:
    // 0xFF336699 becomes 0x00336699. The combo box keeps the chosen colour for when the background
    // is shown again.
    diagram->GetContent()->SetFill(shown ? color : (color & 0x00FFFFFFu));
}

void TFrm_ExportTree::ApplyGradient()
{
    auto* diagram = dynamic_cast<TDiagramDemo*>(CurrentDemo());
    if (!diagram)
        return;
    const bool gradient = FChk_Gradient->isChecked();
    diagram->Worker()->EnumItems(diagram->Worker()->RootNode(),
                                 [gradient](UWireDiagram::TNode* ANode) { ANode->Style().IsGradient = gradient; });
    // Changing the style flags alone does not repaint, so the content is asked to.
    diagram->GetContent()->update();
}

// Asks for a file name, saves the current preview to it and then opens the folder or the file if
// wanted. The dialog stays open after a success as well as after a failure, so several kinds can
// be exported in a row.
void TFrm_ExportTree::DoExport()
{
    TCustomDemo* current = CurrentDemo();
    if (!current || !current->CanExport())
        return;
    const QString ext = KindExtension(current->Kind());
    const QString filter = QStringLiteral("%1 %2 (*.%3)").arg(ext.toUpper(), MessageTexts[msgFile], ext);
    const QString projectName = FProjectManager ? FProjectManager->GetName() : QString();
    // The project's name comes from the file others send: it names one file in the folder.
    const QString proposed =
        QDir(GetDocumentsFolder()).filePath(WireCache::SafeTitle(projectName) + QLatin1Char('.') + ext);
    QString chosen;
    if (SaveChooser()) {
        // A set chooser replaces the file dialog entirely. Its path is used as returned, so no
        // default suffix is added to it.
        chosen = SaveChooser()(this, filter, proposed);
    } else {
        QFileDialog dialog(this, MessageTexts[msgExportProjectTree], proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix gets the kind's, so plan becomes plan.csv. For pictures
        // this also settles the format, which is taken from the file name.
        dialog.setDefaultSuffix(ext);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // An empty name means the user cancelled: nothing is written and no message appears.
    if (chosen.isEmpty())
        return;
    QString error;
    if (!current->SaveToFile(chosen, error)) {
        TAlert::Ok(MessageTexts[msgSaveFileFail] + QStringLiteral("\r\n") + error);
        return;
    }
    TAlert::Ok(MessageTexts[msgExportCompleted]);
    if (FChk_OpenFolder->isChecked())
        ShowInExplorer(chosen);
    if (FChk_OpenFile->isChecked())
        ShellOpen(chosen);
}

void TFrm_ExportTree::done(int AResult)
{
    // Only a dialog that was shown has loaded the stored choices. Without this test, closing one
    // that never appeared would overwrite them with the constructor's starting values. The result
    // does not matter: choices are kept after a cancel too. The selected kind is not stored, and
    // the next dialog starts at the first row.
    if (FIsShown) {
        TExportData* options = GetAppOption()->GetExportData();
        options->IsTreeAfterOpenFolder = FChk_OpenFolder->isChecked();
        options->IsTreeAfterOpenFile = FChk_OpenFile->isChecked();
        options->IsShowHideNode = FChk_ShowHideNode->isChecked();
        options->TreeExportScope = FScope;
        options->TreeBackgroundColor = FCob_BackgroundColor->Color();
        options->IsTreeShowBackgrondColor = FChk_ShowBackground->isChecked();
        options->TreeBackgroundTheme = FCmb_Theme->currentIndex();
        options->IsTreeGradient = FChk_Gradient->isChecked();
    }
    TFrm_Dialog::done(AResult);
}
