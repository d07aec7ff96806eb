// Error reports: their fields and the throw-site stack of the exception being handled.
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Service/UWireLoggers.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Holds the login state in public fields, so a test changes what a registered service answers
// without registering it again. An address set while SignedIn is false stays hidden:
// CurrentUserEmail then answers an empty string.
class TFakeUserAccess : public IUserAccess {
public:
    bool SignedIn = false;
    QString Email;
    int Alerts = 0;
    bool CheckLogin(bool alert) override
    {
        // Counts only calls that allow a prompt, so a total of zero after a lookup means no prompt
        // was asked for.
        Alerts += alert ? 1 : 0;
        return SignedIn && !Email.isEmpty();
    }
    QString CurrentUserEmail() const override { return SignedIn ? Email : QString(); }
};

// The member is created before the constructor body runs, and the same pointer serves to register
// and to withdraw it, so the registry is left without this fake even when a test ends early.
struct AccessScope {
    std::shared_ptr<TFakeUserAccess> access = std::make_shared<TFakeUserAccess>();
    AccessScope() { TWireServices::RegisterService(access); }
    ~AccessScope() { TWireServices::UnRegisterService(access); }
};

QStringList FieldNames(const TReportFields& fields)
{
    QStringList names;
    for (const auto& f : fields)
        names << f.first;
    return names;
}

} // namespace

// Outside the anonymous namespace, so that their names are in the trace.
[[gnu::noinline]] void WirefoldReportTestFailsInExport()
{
    throw ETavrenError("disk full");
}

// A standard exception knows nothing of this program's error class, so its stack must come from
// the throw itself. Kept out of line so that it has a frame of its own to find by name.
[[gnu::noinline]] void WirefoldReportTestFailsInLibrary()
{
    throw std::runtime_error("bad index");
}

TEST(ErrorReport, SignedInUserEmailAsksWithoutPrompting)
{
    EXPECT_EQ(SignedInUserEmail(), QString()) << "no account access registered";
    AccessScope scope;
    EXPECT_EQ(SignedInUserEmail(), QString());
    scope.access->SignedIn = true;
    scope.access->Email = "ann@example.org";
    EXPECT_EQ(SignedInUserEmail(), "ann@example.org");
    EXPECT_EQ(scope.access->Alerts, 0);
}

TEST(ErrorReport, FieldsInServiceOrderWithEmailOnlyWhenSignedIn)
{
    TReportContext context { QString(), "(1920,1080)", false, "#0 a\n#1 b", "Linux 6.1" };
    TReportFields fields = TWireLogger::ReportFields("ExportApp", "disk full", context);
    EXPECT_EQ(FieldNames(fields), (QStringList { "version", "module", "dataSource", "version-display",
                                                 "screenSize", "language", "error", "system" }));
    EXPECT_EQ(fields[1].second, "ExportApp");
    EXPECT_EQ(fields[2].second, "disk full");
    EXPECT_EQ(fields[4].second, "(1920,1080)");
    EXPECT_EQ(fields[5].second, "English");
    EXPECT_EQ(fields[6].second, "#0 a\n#1 b");
    // The same version goes out under two names, at index 0 and 3.
    EXPECT_EQ(fields[0].second, fields[3].second);

    context.Email = "ann@example.org";
    context.Chinese = true;
    fields = TWireLogger::ReportFields("ExportTree", "", context);
    EXPECT_EQ(FieldNames(fields), (QStringList { "version", "module", "dataSource", "Email", "version-display",
                                                 "screenSize", "language", "error", "system" }));
    // Email goes in at index 3, so what follows moves up by one: language from 5 to 6.
    EXPECT_EQ(fields[3].second, "ann@example.org");
    EXPECT_EQ(fields[6].second, "Chinese");
}

TEST(ErrorReport, TraceOfTheHandledExceptionShowsWhereItWasThrown)
{
    EXPECT_EQ(TWireLogger::HandledExceptionTrace(), QString()) << "outside a handler";
    const struct {
        const char* thrower;
        void (*fail)();
    } cases[] = {
        { "WirefoldReportTestFailsInExport", WirefoldReportTestFailsInExport },
        { "WirefoldReportTestFailsInLibrary", WirefoldReportTestFailsInLibrary },
    };
    for (const auto& c : cases) {
        QString trace;
        try {
            c.fail();
        } catch (...) {
            // Has to run inside the handler: once it ends there is no current exception, and the
            // trace is empty as in the first check.
            trace = TWireLogger::HandledExceptionTrace();
        }
        EXPECT_TRUE(trace.contains(QLatin1String(c.thrower))) << c.thrower << "\n" << qPrintable(trace);
        EXPECT_GT(trace.count(u'\n'), 1) << "one line per frame";
    }
}
