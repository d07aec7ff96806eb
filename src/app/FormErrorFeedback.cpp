/*
 * Shows an error report form, sends it to the feedback service and tells the user how that went.
 * The failure's message and stack are stored first through SetErrorStr; the user's own words stay
 * in the text box until ReportFields gathers all of it into form fields. Submitting shows the busy
 * bar and sends the request, and the reply comes back to DoSubmitAnswer, which either keeps the
 * dialog open or ends it. Copying the description and opening the support page work independently
 * of that.
 */
#include "app/FormErrorFeedback.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <memory>

TFrm_ErrorFeedback::TFrm_ErrorFeedback(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ErrorFeedback"));
    FImage1 = new QLabel(this);
    FImage1->setObjectName(QStringLiteral("Image1"));
    FImage1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    FLab_Prompt = new QLabel(this);
    FLab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    FLab_Prompt->setWordWrap(true);
    FLab_ErrorScript = new QLabel(this);
    FLab_ErrorScript->setObjectName(QStringLiteral("Lab_ErrorScript"));
    FLab_ErrorScript->setWordWrap(true);
    FMem_ErrorScript = new QPlainTextEdit(this);
    FMem_ErrorScript->setObjectName(QStringLiteral("Mem_ErrorScript"));
    Flab_support = new QPushButton(this);
    Flab_support->setObjectName(QStringLiteral("lab_support"));
    Flab_support->setFlat(true);
    Flab_support->setCursor(Qt::PointingHandCursor);
    FBtn_Copy = new QPushButton(this);
    FBtn_Copy->setObjectName(QStringLiteral("Btn_Copy"));
    FBtn_submit = new QPushButton(this);
    FBtn_submit->setObjectName(QStringLiteral("Btn_submit"));
    FAniIndicator1 = new QProgressBar(this);
    FAniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    // A range of 0 to 0 puts QProgressBar in its busy mode, which moves without showing a
    // percentage; the length of the request isn't known.
    FAniIndicator1->setRange(0, 0);
    FAniIndicator1->setTextVisible(false);
    FAniIndicator1->setFixedHeight(6);
    FAniIndicator1->setVisible(false);

    auto* prompt = new QHBoxLayout;
    prompt->addWidget(FImage1, 0, Qt::AlignTop);
    prompt->addWidget(FLab_Prompt, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Flab_support);
    buttons->addStretch(1);
    buttons->addWidget(FBtn_Copy);
    buttons->addWidget(FBtn_submit);
    // The cast gives null for any other kind of layout, so the content area's layout has to remain
    // a QBoxLayout for the rows to be added.
    auto* content = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    content->addLayout(prompt);
    content->addWidget(FLab_ErrorScript);
    content->addWidget(FMem_ErrorScript, 1);
    content->addWidget(FAniIndicator1);
    content->addLayout(buttons);

    connect(FBtn_submit, &QPushButton::clicked, this, &TFrm_ErrorFeedback::Btn_submitClick);
    connect(FBtn_Copy, &QPushButton::clicked, this, &TFrm_ErrorFeedback::Btn_CopyClick);
    connect(Flab_support, &QPushButton::clicked, this, &TFrm_ErrorFeedback::Lab_supportClick);

    // No buttons in the bottom bar; Escape is the only short key and closes the dialog.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    // The margins are added on top, so 520 by 320 is the room left between them.
    resize(520 + KMarginLeft + KMarginRight, 320 + KMarginTop + KMarginBottom);
}

void TFrm_ErrorFeedback::InitStringResource()
{
    SetTitle(MessageTexts[msgFeedback]);
    FLab_Prompt->setText(MessageTexts[msgFeedbackPrompt]);
    Flab_support->setText(MessageTexts[msgGetSupport]);
    FLab_ErrorScript->setText(MessageTexts[msgFeedbackScript]);
    FBtn_submit->setText(MessageTexts[msgOK]);
    FBtn_Copy->setText(MessageTexts[msgCopyToClipboard]);
}

void TFrm_ErrorFeedback::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    FMem_ErrorScript->setFocus();
}

void TFrm_ErrorFeedback::SetErrorStr(const QString& AValue, const QString& ATrace)
{
    FErrorMessage = AValue;
    FJCLErrorMessage = ATrace;
}

TReportFields TFrm_ErrorFeedback::ReportFields() const
{
    // The context is taken anew at each call, with the stored stack passed in, so the report
    // describes the client as it is when it is sent.
    const TReportContext context = TWireLogger::CurrentContext(FJCLErrorMessage);
    TReportFields fields;
    fields.emplace_back(QStringLiteral("version"), ClientVersion());
    // The Email field is left out altogether when no address is known, rather than sent empty.
    if (!context.Email.isEmpty())
        fields.emplace_back(QStringLiteral("Email"), context.Email);
    fields.emplace_back(QStringLiteral("script"), FMem_ErrorScript->toPlainText());
    fields.emplace_back(QStringLiteral("version-display"), ClientVersion());
    fields.emplace_back(QStringLiteral("screenSize"), context.ScreenSize);
    fields.emplace_back(QStringLiteral("language"),
                        context.Chinese ? QStringLiteral("Chinese") : QStringLiteral("English"));
    fields.emplace_back(QStringLiteral("error"), FErrorMessage + QStringLiteral(" \r\n") + FJCLErrorMessage);
    fields.emplace_back(QStringLiteral("system"), context.System);
    return fields;
}

void TFrm_ErrorFeedback::Btn_submitClick()
{
    // Shown before the request goes out, and hidden again first thing in DoSubmitAnswer, whatever
    // the result.
    FAniIndicator1->setVisible(true);
    // Closing the dialog drops the request with it: no answer runs after that.
    TServiceClient::Send(
        this,
        TServiceRequest(TWireAddress::FeedbackError).Post().Fields(ReportFields()).Auth(TServiceAuth::None).Busy(false),
        [this](const TServiceResult& AResult) { DoSubmitAnswer(AResult); });
}

void TFrm_ErrorFeedback::DoSubmitAnswer(const TServiceResult& AResult)
{
    FAniIndicator1->setVisible(false);
    if (AResult.Code < 0) {
        // A reply we cannot read is no proof that the report arrived.
        TAlert::Ok(QString(MessageTexts[msgFeedbackBad])
                       .replace(QLatin1String("%s"), WireAddress(TWireAddress::SupportEmail)));
        // The dialog stays open on this path, so the description is kept and the user can submit
        // or copy it again.
        return;
    }
    // A code of zero or more means the service answered. If it accepted the report the user is
    // thanked, otherwise its own message is shown; in both cases the dialog then closes with mrOk.
    TAlert::Ok(AResult.Succeeded() ? QString(MessageTexts[msgFeedbackThanks]) : AResult.Message);
    SetModalResult(mrOk);
}

void TFrm_ErrorFeedback::Btn_CopyClick()
{
    const QString text = FMem_ErrorScript->toPlainText();
    // With nothing typed the clipboard keeps what it held.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

std::function<void(const QString&)>& TFrm_ErrorFeedback::SupportPageOpener()
{
    // A function-local static is made on first use and returned by reference, so assigning to the
    // result replaces the opener for every later call in the process.
    static std::function<void(const QString&)> opener = [](const QString& AURL) { ShellOpenEx(AURL, false); };
    return opener;
}

void TFrm_ErrorFeedback::Lab_supportClick()
{
    SupportPageOpener()(WireAddress(TWireAddress::Support));
}

#include "moc_FormErrorFeedback.cpp"
