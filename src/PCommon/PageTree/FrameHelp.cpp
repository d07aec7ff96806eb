/*
 * Builds a column with a search box and three links, all of which end in ShellOpenEx with an
 * address taken from WireAddress. The constructor creates the widgets without their texts and
 * wires their signals; UpdateTexts then fills in the words and runs again whenever the language
 * notifier reports a change. The grey prompt is a separate label, so its visibility is worked out
 * again from the box's text after typing, focus changes and language changes.
 */
#include "PCommon/PageTree/FrameHelp.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"

namespace {
// Makes a flat button look like a text link. It has no caption yet and sits in no layout: the
// constructor places it and UpdateTexts names it.
QPushButton* NewLink(QWidget* AParent, const char* AName)
{
    auto* link = new QPushButton(AParent);
    link->setObjectName(QString::fromLatin1(AName));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;color:#1E88E5;padding:2px 0;}"));
    return link;
}
} // namespace

TFrame_Help::TFrame_Help(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("Frame_Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    layout->addWidget(Label1);

    Lay_SearchHelp = new QWidget(this);
    Lay_SearchHelp->setObjectName(QStringLiteral("Lay_SearchHelp"));
    auto* search = new QHBoxLayout(Lay_SearchHelp);
    search->setContentsMargins(0, 0, 0, 0);
    Edt_Input = new QLineEdit(Lay_SearchHelp);
    Edt_Input->setObjectName(QStringLiteral("Edt_Input"));
    // The prompt is a label over the box, shown while the box is empty.
    Lab = new QLabel(Edt_Input);
    Lab->setObjectName(QStringLiteral("Lab"));
    // The label covers part of the edit; without this flag a click on the prompt would not reach
    // the edit.
    Lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    Lab->move(6, 3);
    Btn_Search = new QPushButton(Lay_SearchHelp);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    Btn_Search->setText(QStringLiteral("\u2315"));
    Btn_Search->setFixedWidth(28);
    search->addWidget(Edt_Input, 1);
    search->addWidget(Btn_Search);
    layout->addWidget(Lay_SearchHelp);

    Lab_Tutorial = NewLink(this, "Lab_Tutorial");
    Lab_homepage = NewLink(this, "Lab_homepage");
    Lab_GetSupport = NewLink(this, "Lab_GetSupport");
    layout->addWidget(Lab_Tutorial);
    layout->addWidget(Lab_homepage);
    layout->addWidget(Lab_GetSupport);
    layout->addStretch(1);

    Edt_Input->installEventFilter(this);
    connect(Edt_Input, &QLineEdit::textChanged, this, [this] { UpdatePlaceholder(); });
    connect(Edt_Input, &QLineEdit::returnPressed, this, [this] { SearchHelp(); });
    connect(Btn_Search, &QPushButton::clicked, this, [this] { SearchHelp(); });
    connect(Lab_Tutorial, &QPushButton::clicked, this, [] { ShellOpenEx(WireAddress(TWireAddress::HelpBase), false); });
    connect(Lab_homepage, &QPushButton::clicked, this, [] { ShellOpenEx(WireAddress(TWireAddress::Website), false); });
    // The user is looked up at the click, so a login after the frame was built counts; with no
    // user the address gets an empty FSID.
    connect(Lab_GetSupport, &QPushButton::clicked, this, [] {
        const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
        ShellOpenEx(WireAddress(TWireAddress::SupportRedirect, { user ? user->FSID : QString() }), false);
    });
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, &TFrame_Help::UpdateTexts);
    UpdateTexts();
}

void TFrame_Help::UpdateTexts()
{
    Label1->setText(MessageTexts[msgHelp]);
    Lab->setText(MessageTexts[msgSearch]);
    // The label is in no layout, so it must be resized by hand or a longer translation would be
    // cut off.
    Lab->adjustSize();
    Lab_GetSupport->setText(MessageTexts[msgAskQuestionsinCommunity]);
    Lab_Tutorial->setText(MessageTexts[msgTutorials]);
    Lab_homepage->setText(MessageTexts[msgHomePage]);
    UpdatePlaceholder();
}

// Looks at the raw text: two typed blanks hide the prompt, though SearchHelp trims them away and
// opens nothing.
void TFrame_Help::UpdatePlaceholder() { Lab->setVisible(Edt_Input->text().isEmpty()); }

bool TFrame_Help::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Edt_Input && (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut))
        UpdatePlaceholder();
    return QFrame::eventFilter(AWatched, AEvent);
}

// Runs on Return and on the button. For "page tree" the query becomes page%20tree and for "a&b" it
// becomes a%26b, so the & cannot start a second parameter.
void TFrame_Help::SearchHelp()
{
    const QString text = Edt_Input->text().trimmed();
    if (text.isEmpty())
        return;
    // The words go into the address's query, encoded, never as address syntax.
    ShellOpenEx(WireAddress(TWireAddress::HelpBase) + QStringLiteral("/?s=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                false);
}
