/*
 * Supplies parts for cloud dialogs: a bottom area with progress and a close button, the keys of a
 * project list, and column headers that shorten their text. IsProjectListKey tells whether an
 * event is such a key, and ProjectListKeyOf then says what it asks for. Headers come from
 * NewColumnHeader and get their text through SetColumnHeaderName, which keeps the full name for
 * later resizing.
 */
#include "cloud/FormCloudDialogParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

TCloudDialogBottom AddCloudDialogBottom(QWidget* AOwner, QVBoxLayout* ARows)
{
    TCloudDialogBottom b;
    b.ProgressRow = new QWidget(AOwner);
    b.ProgressRow->setObjectName(QStringLiteral("Lay_Progress"));
    auto* progress = new QHBoxLayout(b.ProgressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    b.Bar = new QProgressBar(b.ProgressRow);
    b.Bar->setRange(0, 100);
    b.Bar->setTextVisible(false);
    b.Label = new QLabel(b.ProgressRow);
    progress->addWidget(b.Bar, 1);
    progress->addWidget(b.Label);
    // Starts hidden; the caller shows the row through the returned struct when there is progress
    // to report.
    b.ProgressRow->hide();
    ARows->addWidget(b.ProgressRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    b.Close = new QPushButton(AOwner);
    b.Close->setObjectName(QStringLiteral("Btn_Close"));
    // In a dialog, Enter would otherwise press this button, yet Enter is also the list's key for
    // opening a project.
    b.Close->setAutoDefault(false);
    bottom->addWidget(b.Close);
    ARows->addLayout(bottom);
    return b;
}

bool IsProjectListKey(const QEvent* AEvent)
{
    // The type is tested first, because the cast below is valid only for key events. The keys must
    // stay the same as those in ProjectListKeyOf.
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(AEvent);
    return k->text() == QLatin1String("/") || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
        || k->key() == Qt::Key_Delete;
}

TProjectListKey ProjectListKeyOf(const QKeyEvent* AEvent, bool AInSearch)
{
    // While the user types in the search field, "/", Delete and Enter belong to the text and not
    // to the list.
    if (AInSearch)
        return TProjectListKey::None;
    if (AEvent->text() == QLatin1String("/"))
        return TProjectListKey::Search;
    if (AEvent->key() == Qt::Key_Delete)
        return TProjectListKey::Remove;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        return TProjectListKey::Open;
    return TProjectListKey::None;
}

namespace {
// A label that keeps its full name in FName and displays only as much as fits. Set the name
// through SetName, since the next Fit overwrites text set directly.
class TColumnHeader : public QLabel {
public:
    using QLabel::QLabel;
    void SetName(const QString& AName)
    {
        FName = AName;
        Fit();
    }
    // A minimum width of 0 lets the column become narrower than the text; with the label's own
    // minimum it could not shrink far enough to elide.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void changeEvent(QEvent* AEvent) override
    {
        QLabel::changeEvent(AEvent);
        if (AEvent->type() == QEvent::FontChange)
            Fit();
    }
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QLabel::resizeEvent(AEvent);
        Fit();
    }

private:
    // Always elides from the full name, so a widened column gets its text back. "Modified" may
    // show as "Mod…" with the whole word as tooltip; when all of it fits there is no tooltip.
    void Fit()
    {
        const QString shown = fontMetrics().elidedText(FName, Qt::ElideRight, contentsRect().width());
        QLabel::setText(shown);
        setToolTip(shown == FName ? QString() : FName);
    }
    QString FName;
};
} // namespace

QLabel* NewColumnHeader(QWidget* AParent, int APadding)
{
    auto* label = new TColumnHeader(AParent);
    // Fit measures inside these margins, so the padding is never used for text.
    label->setContentsMargins(APadding, 0, APadding, 0);
    return label;
}

void SetColumnHeaderName(QLabel* AHeader, const QString& AName)
{
    // TColumnHeader has no Q_OBJECT, so qobject_cast can't find it. Any other label simply gets
    // the whole name.
    if (auto* header = dynamic_cast<TColumnHeader*>(AHeader))
        header->SetName(AName);
    else
        AHeader->setText(AName);
}
