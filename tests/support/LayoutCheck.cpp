#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

namespace testsupport {

namespace {

// Rounding at fractional scales may cost a pixel; more than that is a fault.
constexpr int KTolerance = 1;

// The text as drawn: mnemonic marks taken out, "&&" kept as one ampersand.
QString ShownText(QString AText)
{
    AText.replace(QLatin1String("&&"), QString(QChar(0x1)));
    AText.remove(QLatin1Char('&'));
    AText.replace(QChar(0x1), QLatin1Char('&'));
    return AText;
}

QString PlainText(const QString& AText)
{
    if (!Qt::mightBeRichText(AText))
        return AText;
    QTextDocument doc;
    doc.setHtml(AText);
    return doc.toPlainText();
}

// A cut text is acceptable when it shows it is cut or its whole text is a tooltip away.
bool CutIsAnnounced(const QWidget* AWidget, const QString& AText)
{
    if (AText.contains(QChar(0x2026)) || AText.contains(QLatin1String("...")))
        return true;
    const QString tip = PlainText(AWidget->toolTip()).simplified();
    return !tip.isEmpty() && tip.contains(PlainText(AText).simplified(), Qt::CaseInsensitive);
}

QString TextOf(const QWidget* AWidget)
{
    if (auto* l = qobject_cast<const QLabel*>(AWidget))
        return PlainText(l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(AWidget))
        return ShownText(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(AWidget))
        return ShownText(g->title());
    if (auto* c = qobject_cast<const QComboBox*>(AWidget))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(AWidget))
        return e->text().isEmpty() ? e->placeholderText() : e->text();
    return {};
}

// Widgets whose children are their own business: the check looks at them as one control.
bool IsCompound(const QWidget* AWidget)
{
    return qobject_cast<const QAbstractSpinBox*>(AWidget) || qobject_cast<const QComboBox*>(AWidget) ||
           qobject_cast<const QLineEdit*>(AWidget) || qobject_cast<const QAbstractButton*>(AWidget) ||
           qobject_cast<const QScrollBar*>(AWidget) || qobject_cast<const QTabBar*>(AWidget) ||
           qobject_cast<const QAbstractItemView*>(AWidget) || qobject_cast<const QMenu*>(AWidget) ||
           qobject_cast<const QProgressBar*>(AWidget);
}

bool IsScrollViewport(const QWidget* AWidget)
{
    auto* area = AWidget ? qobject_cast<const QAbstractScrollArea*>(AWidget->parentWidget()) : nullptr;
    return area && area->viewport() == AWidget;
}

// The children the check looks at: shown, part of this window, and no Qt internals.
QList<QWidget*> ShownChildren(const QWidget* AParent)
{
    QList<QWidget*> out;
    for (QObject* o : AParent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        out << w;
    }
    return out;
}

bool IsQtInternal(const QWidget* AWidget)
{
    return AWidget->objectName().startsWith(QLatin1String("qt_"));
}

bool TakesPartInOverlap(const QWidget* AWidget)
{
    return !IsQtInternal(AWidget) && !AWidget->property("layoutOverlay").toBool() &&
           !AWidget->testAttribute(Qt::WA_TransparentForMouseEvents) && AWidget->width() > 0 &&
           AWidget->height() > 0;
}

QString Size(const QSize& ASize)
{
    return QStringLiteral("%1x%2").arg(ASize.width()).arg(ASize.height());
}

// The smallest size the control may have: its minimum size hint (unless its policy ignores
// it), an explicit minimum instead where one is set, never more than its maximum.
QSize SmallestSize(const QWidget* AWidget)
{
    const QSize hint = AWidget->minimumSizeHint();
    const QSizePolicy policy = AWidget->sizePolicy();
    int w = policy.horizontalPolicy() == QSizePolicy::Ignored ? 0 : std::max(0, hint.width());
    int h = policy.verticalPolicy() == QSizePolicy::Ignored ? 0 : std::max(0, hint.height());
    if (AWidget->minimumWidth() > 0)
        w = AWidget->minimumWidth();
    if (AWidget->minimumHeight() > 0)
        h = AWidget->minimumHeight();
    return {std::min(w, AWidget->maximumWidth()), std::min(h, AWidget->maximumHeight())};
}

// The text of the control cut without a mark: an empty string when it is shown whole.
QString CutText(QWidget* AWidget)
{
    const QString text = TextOf(AWidget);
    if (text.trimmed().isEmpty())
        return {};
    const QFontMetrics fm(AWidget->font());
    bool cut = false;
    if (auto* l = qobject_cast<QLabel*>(AWidget)) {
        if (!l->pixmap().isNull() || l->movie())
            return {};
        if (l->wordWrap())
            cut = l->heightForWidth(l->width()) > l->height() + KTolerance;
        else
            cut = l->width() + KTolerance < l->sizeHint().width() || l->contentsRect().height() + 2 < fm.height();
    } else if (auto* b = qobject_cast<QAbstractButton*>(AWidget)) {
        auto* tb = qobject_cast<QToolButton*>(AWidget);
        if (tb && tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        if (tb && tb->toolButtonStyle() == Qt::ToolButtonFollowStyle &&
            AWidget->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, AWidget) == Qt::ToolButtonIconOnly)
            return {};
        if (auto* pb = qobject_cast<QPushButton*>(AWidget)) {
            // The style's wish for a wide button is no need: the text and its margins are.
            QStyle* st = pb->style();
            int need = fm.horizontalAdvance(text) + (pb->isFlat() ? 0 : st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, pb));
            if (!pb->icon().isNull())
                need += pb->iconSize().width() + 4;
            cut = pb->contentsRect().width() + KTolerance < need;
        } else {
            cut = b->width() + KTolerance < b->sizeHint().width();
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(AWidget)) {
        cut = g->width() + KTolerance < fm.horizontalAdvance(text) + (g->isCheckable() ? 20 : 0);
    } else if (auto* c = qobject_cast<QComboBox*>(AWidget)) {
        if (c->isEditable())
            return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        int need = fm.horizontalAdvance(text);
        if (!c->itemIcon(c->currentIndex()).isNull())
            need += c->iconSize().width() + 4;
        cut = field.width() + KTolerance < need;
    }
    if (!cut || CutIsAnnounced(AWidget, text))
        return {};
    return text;
}

// The picture of a label that shows only part of it (the label narrower or lower than the
// picture it does not scale): empty when it shows the whole picture.
QString CutPicture(const QLabel* ALabel)
{
    const QPixmap picture = ALabel->pixmap();
    if (picture.isNull() || ALabel->hasScaledContents())
        return {};
    const QSize need = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    const QSize room = ALabel->contentsRect().size();
    if (room.width() + KTolerance >= need.width() && room.height() + KTolerance >= need.height())
        return {};
    return QStringLiteral("shows %1 of its %2 picture").arg(Size(room.boundedTo(need)), Size(need));
}

// The tick boxes the widget of a row shows itself (the widget one, or boxes inside it).
QList<QAbstractButton*> RowTickBoxes(QWidget* ARow)
{
    QList<QAbstractButton*> boxes;
    QList<QWidget*> all{ARow};
    all << ARow->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (auto* box = qobject_cast<QCheckBox*>(w); box && (box == ARow || box->isVisibleTo(ARow)))
            boxes << box;
    return boxes;
}

// What a list, tree or table draws itself under the widget of one of its rows: the row's
// text, check box or picture show through or around the widget, drawn twice. A check box
// under a row that has boxes of its own counts among the row's tick boxes instead.
QString DrawnUnderRowWidget(const QModelIndex& AIndex, bool ARowHasTickBox)
{
    QStringList what;
    const QString text = AIndex.data(Qt::DisplayRole).toString();
    if (!text.trimmed().isEmpty())
        what << QStringLiteral("its text \"%1\"").arg(text.left(40));
    // The view draws a check box for any row that holds a check state, tickable or not.
    if (AIndex.data(Qt::CheckStateRole).isValid() && !ARowHasTickBox)
        what << QStringLiteral("a check box");
    if (!AIndex.data(Qt::DecorationRole).isNull())
        what << QStringLiteral("a picture");
    return what.join(QStringLiteral(", "));
}

// Tabs whose text is cut: the bar does not elide and the tab is narrower than its text.
QStringList CutTabs(const QTabBar* ABar)
{
    QStringList out;
    if (ABar->elideMode() != Qt::ElideNone)
        return out;
    const QFontMetrics fm(ABar->font());
    const int padding = ABar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, ABar);
    for (int i = 0; i < ABar->count(); ++i) {
        if (!ABar->isTabVisible(i))
            continue;
        const QString text = ShownText(ABar->tabText(i));
        int need = fm.horizontalAdvance(text) + padding;
        if (!ABar->tabIcon(i).isNull())
            need += ABar->iconSize().width() + 4;
        const QString tip = ABar->tabToolTip(i);
        if (ABar->tabRect(i).width() + KTolerance < need && !text.contains(QChar(0x2026)) &&
            !tip.contains(text, Qt::CaseInsensitive))
            out << text;
    }
    return out;
}

// The text of a control that shows it in place of a picture (a button without an icon, a
// label without a pixmap) when none of its characters has a glyph in the font it is drawn
// with or any fallback: the control shows nothing (or boxes).
QString BlankText(const QWidget* AWidget)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(AWidget); b && b->icon().isNull())
        text = ShownText(b->text());
    else if (auto* l = qobject_cast<const QLabel*>(AWidget); l && l->pixmap().isNull() && !l->movie())
        text = PlainText(l->text());
    text = text.trimmed();
    return !text.isEmpty() && TextDrawsNoGlyph(text, AWidget->font()) ? text : QString();
}

class TChecker {
public:
    QStringList Faults;

    void Walk(QWidget* AParent)
    {
        const QList<QWidget*> children = ShownChildren(AParent);
        const bool viewport = IsScrollViewport(AParent);
        const bool managed = qobject_cast<QAbstractScrollArea*>(AParent) || qobject_cast<QStackedWidget*>(AParent);
        if (!managed)
            CheckOverlaps(children);
        for (QWidget* c : children) {
            if (IsQtInternal(c) && !IsScrollViewport(c))
                continue;
            if (!IsScrollViewport(c)) {
                CheckControl(c);
                if (!viewport && !managed && !AParent->rect().adjusted(-KTolerance, -KTolerance, KTolerance, KTolerance)
                                                     .contains(c->geometry()))
                    Add(c, QStringLiteral("reaches past its parent (%1 at %2,%3 in %4)")
                               .arg(Size(c->size()))
                               .arg(c->x())
                               .arg(c->y())
                               .arg(Size(AParent->size())));
            }
            if (auto* bar = qobject_cast<QTabBar*>(c))
                for (const QString& t : CutTabs(bar))
                    Add(c, QStringLiteral("cuts the tab \"%1\" without a mark or tooltip").arg(t));
            if (auto* area = qobject_cast<QScrollArea*>(c))
                CheckSidewaysScroll(area);
            if (viewport && !IsQtInternal(c))
                CheckCutByViewport(AParent, c);
            if (auto* view = qobject_cast<QAbstractItemView*>(c))
                CheckRowWidgets(view);
            if (!IsCompound(c))
                Walk(c);
        }
    }

    void Add(const QWidget* AWidget, const QString& AWhat)
    {
        QString where = ControlName(AWidget);
        // An unnamed control is placed by its nearest named ancestor.
        if (AWidget->objectName().isEmpty())
            for (const QWidget* p = AWidget->parentWidget(); p; p = p->parentWidget())
                if (!p->objectName().isEmpty() && !IsQtInternal(p)) {
                    where += QStringLiteral(" in ") + p->objectName();
                    break;
                }
        Faults << where + QStringLiteral(": ") + AWhat;
    }

private:
    void CheckOverlaps(const QList<QWidget*>& AChildren)
    {
        QList<QWidget*> parts;
        for (QWidget* c : AChildren)
            if (TakesPartInOverlap(c))
                parts << c;
        for (int i = 0; i < parts.size(); ++i)
            for (int j = i + 1; j < parts.size(); ++j) {
                const QRect common = parts[i]->geometry().intersected(parts[j]->geometry());
                if (common.width() > KTolerance && common.height() > KTolerance)
                    Add(parts[i], QStringLiteral("overlaps %1 (%2 in common)")
                                      .arg(ControlName(parts[j]), Size(common.size())));
            }
    }

    void CheckControl(QWidget* AWidget)
    {
        const QSize least = SmallestSize(AWidget);
        if (AWidget->width() + KTolerance < least.width() || AWidget->height() + KTolerance < least.height())
            Add(AWidget, QStringLiteral("is %1, smaller than its minimum %2").arg(Size(AWidget->size()), Size(least)));
        const QString blank = BlankText(AWidget);
        if (!blank.isEmpty())
            Add(AWidget, QStringLiteral("shows nothing: no font has a glyph of its text \"%1\"").arg(blank));
        const QString cut = CutText(AWidget);
        if (!cut.isEmpty())
            Add(AWidget, QStringLiteral("cuts its text \"%1\" without a mark or tooltip (%2 wide)")
                             .arg(cut)
                             .arg(AWidget->width()));
        if (auto* l = qobject_cast<QLabel*>(AWidget)) {
            const QString picture = CutPicture(l);
            if (!picture.isEmpty())
                Add(AWidget, picture);
        }
    }

    // A control inside a scrolled area that reaches past the area's view where no scroll bar
    // brings the rest into view: the user never sees that part (nor its text's end).
    void CheckCutByViewport(QWidget* AViewport, QWidget* AChild)
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(AViewport->parentWidget());
        const QRect r = AChild->geometry();
        const QRect shown = r.intersected(AViewport->rect());
        if (!area || r.isEmpty())
            return;
        const auto scrolls = [](const QScrollBar* ABar) { return ABar->isVisible() && ABar->maximum() > ABar->minimum(); };
        const int hiddenWide = r.width() - shown.width();
        const int hiddenHigh = r.height() - shown.height();
        QStringList cut;
        if (hiddenWide > KTolerance && !scrolls(area->horizontalScrollBar()))
            cut << QStringLiteral("%1 px of its width").arg(hiddenWide);
        if (hiddenHigh > KTolerance && !scrolls(area->verticalScrollBar()))
            cut << QStringLiteral("%1 px of its height").arg(hiddenHigh);
        if (!cut.isEmpty())
            Add(AChild, QStringLiteral("is cut by %1, which does not scroll there: %2 never shows")
                            .arg(ControlName(area), cut.join(QStringLiteral(" and "))));
    }

    // The widgets a list, tree or table shows in its rows: checked as any other control,
    // and what the view draws under them.
    void CheckRowWidgets(QAbstractItemView* AView)
    {
        QAbstractItemModel* model = AView->model();
        if (!model)
            return;
        QList<QModelIndex> pending{QModelIndex()};
        QList<QWidget*> rows;
        while (!pending.isEmpty()) {
            const QModelIndex parent = pending.takeFirst();
            for (int r = 0; r < model->rowCount(parent); ++r)
                for (int c = 0; c < model->columnCount(parent); ++c) {
                    const QModelIndex index = model->index(r, c, parent);
                    if (c == 0 && model->hasChildren(index))
                        pending << index;
                    QWidget* row = AView->indexWidget(index);
                    if (!row || !row->isVisible())
                        continue;
                    rows << row;
                    CheckTickBoxes(AView, index, row);
                    const QString under = DrawnUnderRowWidget(index, !RowTickBoxes(row).isEmpty());
                    if (!under.isEmpty())
                        Add(row, QStringLiteral("lies over what %1 draws itself in its row: %2")
                                     .arg(ControlName(AView), under));
                }
        }
        for (QWidget* row : rows) {
            CheckControl(row);
            if (!IsCompound(row))
                Walk(row);
        }
    }

    // A row shows one tick box at most: the view's own (its check state) and a box of the
    // row's widget, or two boxes in the widget, leave the user to guess which one counts.
    void CheckTickBoxes(QAbstractItemView* AView, const QModelIndex& AIndex, QWidget* ARow)
    {
        QStringList boxes;
        if (AIndex.data(Qt::CheckStateRole).isValid())
            boxes << QStringLiteral("the check box %1 draws").arg(ControlName(AView));
        for (QAbstractButton* box : RowTickBoxes(ARow))
            boxes << ControlName(box);
        if (boxes.size() > 1)
            Add(ARow, QStringLiteral("shows %1 tick boxes in one row: %2")
                          .arg(boxes.size())
                          .arg(boxes.join(QStringLiteral(", "))));
    }

    void CheckSidewaysScroll(QScrollArea* AArea)
    {
        if (!AArea->widgetResizable() || !AArea->widget() || AArea->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            return;
        if (AArea->horizontalScrollBar()->isVisible())
            Add(AArea, QStringLiteral("scrolls sideways: its content needs %1 px, it shows %2")
                           .arg(AArea->widget()->width())
                           .arg(AArea->viewport()->width()));
    }
};

} // namespace

bool TextDrawsNoGlyph(const QString& AText, const QFont& AFont)
{
    QTextLayout layout(AText, AFont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::any_of(glyphs.begin(), glyphs.end(), [](quint32 AGlyph) { return AGlyph != 0; }))
            return false;
    }
    return true;
}

QString ControlName(const QWidget* AWidget)
{
    QString name = AWidget->objectName().isEmpty() ? QString::fromLatin1(AWidget->metaObject()->className())
                                                   : AWidget->objectName();
    const QString text = TextOf(AWidget).simplified();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name;
}

namespace {

// What the user takes for a control: something that shows text, a picture or takes input.
bool IsEdgeControl(const QWidget* AWidget)
{
    if (auto* l = qobject_cast<const QLabel*>(AWidget))
        return !l->text().trimmed().isEmpty() || !l->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(AWidget) || qobject_cast<const QLineEdit*>(AWidget) ||
           qobject_cast<const QComboBox*>(AWidget) || qobject_cast<const QAbstractSpinBox*>(AWidget) ||
           qobject_cast<const QAbstractScrollArea*>(AWidget) || qobject_cast<const QGroupBox*>(AWidget) ||
           qobject_cast<const QProgressBar*>(AWidget) || qobject_cast<const QTabBar*>(AWidget);
}

void CollectEdgeFaults(QWidget* AParent, QWidget* APanel, const QRect& AClip, int ARoom, QStringList& AOut)
{
    for (QWidget* w : ShownChildren(AParent)) {
        if (IsQtInternal(w) || w->property("layoutEdgeToEdge").toBool())
            continue;
        // The part of the control its parents let show, in the panel's coordinates.
        const QRect shown = QRect(w->mapTo(APanel, QPoint(0, 0)), w->size()).intersected(AClip);
        if (shown.isEmpty())
            continue;
        if (IsEdgeControl(w)) {
            QStringList edges;
            if (shown.left() < ARoom)
                edges << QStringLiteral("left");
            if (shown.right() > APanel->width() - 1 - ARoom)
                edges << QStringLiteral("right");
            if (shown.bottom() > APanel->height() - 1 - ARoom)
                edges << QStringLiteral("bottom");
            if (!edges.isEmpty())
                AOut << ControlName(w) + QStringLiteral(": touches the dialog's %1 edge (%2,%3 %4 in %5, less than %6 px)")
                                             .arg(edges.join(QStringLiteral(" and ")))
                                             .arg(shown.x())
                                             .arg(shown.y())
                                             .arg(Size(shown.size()))
                                             .arg(Size(APanel->size()))
                                             .arg(ARoom);
        }
        if (!IsCompound(w) && !qobject_cast<QAbstractScrollArea*>(w))
            CollectEdgeFaults(w, APanel, shown, ARoom, AOut);
    }
}

} // namespace

QStringList DialogEdgeFaults(QWidget* ADialog, int ARoom)
{
    QStringList out;
    QWidget* panel = ADialog->findChild<QWidget*>(QStringLiteral("RectBack"), Qt::FindDirectChildrenOnly);
    if (!panel || !panel->isVisible())
        panel = ADialog;
    CollectEdgeFaults(panel, panel, panel->rect(), ARoom, out);
    return out;
}

QStringList LayoutFaults(QWidget* AWindow)
{
    TChecker check;
    check.Walk(AWindow);
    if (qobject_cast<QDialog*>(AWindow))
        check.Faults << DialogEdgeFaults(AWindow);
    // The whole frame, even where the window is cut to a panel or its margin is translucent:
    // a window manager keeps the frame from the screen's edges, and so moves a panel inside
    // a frame larger than the screen off it.
    const QRect shown = AWindow->frameGeometry();
    if (!AWindow->isWindow())
        return check.Faults;
    if (QScreen* screen = AWindow->screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(shown))
            check.Faults << ControlName(AWindow) +
                                QStringLiteral(": reaches past the screen (%1 at %2,%3 on %4 at %5,%6)")
                                    .arg(Size(shown.size()))
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(Size(area.size()))
                                    .arg(area.x())
                                    .arg(area.y());
    }
    return check.Faults;
}

QStringList EdgeRoomFaults(QWidget* AContentArea, int ARoom)
{
    QStringList out;
    for (QWidget* w : AContentArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->width() == 0 || w->isWindow())
            continue;
        const QRect r = w->geometry();
        if (r.left() < ARoom || r.right() > AContentArea->width() - 1 - ARoom)
            out << ControlName(w) + QStringLiteral(": %1 to %2 in %3 px, less than %4 from an edge")
                                        .arg(r.left())
                                        .arg(r.right())
                                        .arg(AContentArea->width())
                                        .arg(ARoom);
    }
    return out;
}

QString ScreenshotFolder()
{
    const QString folder = QStringLiteral(WIREFOLD_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder;
}

bool SaveScreenshot(QWidget* AWidget, const QString& AName)
{
    const QPixmap picture = AWidget->grab();
    return !picture.isNull() && picture.save(ScreenshotFolder() + QLatin1Char('/') + AName + QStringLiteral(".png"));
}

} // namespace testsupport
