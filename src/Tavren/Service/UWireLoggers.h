#pragma once
// Error reports: a failure that is not a plain message for the user is sent to the
// error-feedback service with the stack of the place where it was thrown and a
// description of the machine. Nothing of it is shown to the user.
#include <QString>
#include <QStringList>
#include <exception>
#include <utility>
#include <vector>

using TReportFields = std::vector<std::pair<QString, QString>>;

// What a report says besides the module and the data source.
struct TReportContext {
    QString Email;        // empty when nobody is signed in: then no "Email" field
    QString ScreenSize;   // "(width,height)"
    bool Chinese = false; // the current language is Chinese
    QString ErrorTrace;   // one line per frame
    QString System;       // the operating-system description
};

class TWireLogger {
public:
    // Whether reports go to the error-feedback address of the table; off (nothing is
    // sent) until the program turns them on.
    static void SetEnabled(bool AValue);
    static bool Enabled();

    // The form fields of a report, in the order the service reads them.
    static TReportFields ReportFields(const QString& AModule, const QString& ADataSource,
                                      const TReportContext& AContext);
    // The throw-site stack of the exception being handled, one line per frame; empty
    // outside a handler.
    static QString HandledExceptionTrace();
    // This session's report context (signed-in user, screen, language, system) with
    // the given trace.
    static TReportContext CurrentContext(const QString& AErrorTrace);

    // Reports the exception being handled: call it inside the handler. Sends nothing
    // while reports are off. The report goes out in the background and its answer is
    // ignored; nothing here ever throws.
    static void Submit(const QString& AModule, const QString& ADataSource = QString());
};
