/*
 * Checks that a caught exception can tell where it was thrown, and that the error classes and
 * raise routines keep their types and texts. The throwers at the top fail in different ways, and
 * the trace tests look for their names in what StackTraceOf or StackTrace returns. Those tests put
 * further throws between the first throw and the lookup, because a trace has to belong to its own
 * exception and not to the latest one. The remaining tests cover the class hierarchy, the message
 * texts and the freeing helper.
 */
#include <gtest/gtest.h>
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <stdexcept>
#include <vector>

// Throwers with external linkage, so that the dynamic symbol table names them.
[[gnu::noinline]] void WirefoldTestRaisesTavrenError(int depth)
{
    // Depth 1 throws one call further down, inside RaiseTavrenError; depth 0 throws from this
    // frame. The trace has to name this function in both cases.
    if (depth > 0)
        RaiseTavrenError(QStringLiteral("deep failure"));
    throw EFileNotFoundError(QStringLiteral("/nowhere/file.wf"));
}

[[gnu::noinline]] void WirefoldTestThrowsForeign()
{
    throw std::runtime_error("foreign failure");
}

[[gnu::noinline]] int WirefoldTestIndexesOutOfRange(const std::vector<int>& v)
{
    // With {1, 2} this asks for index 5 of 2 elements. The throw happens in library code, so this
    // function is found further up the call chain.
    return v.at(v.size() + 3); // thrown inside the standard library
}

namespace {

// Compares by prefix, so a parameter list after the function name does not spoil the match.
bool NamesFunction(const TStackTrace& trace, const QString& name)
{
    for (const QString& f : trace.FunctionNames())
        if (f.startsWith(name))
            return true;
    return false;
}

TEST(ErrorStackTrace, NamesTheThrowingFunctionForOursAndForeignExceptions)
{
    struct Case {
        const char* name;
        std::function<void()> thrower;
        QString function;
        QString message;
    };
    const std::vector<Case> cases = {
        {"our exception, raised through a routine", [] { WirefoldTestRaisesTavrenError(1); },
         QStringLiteral("WirefoldTestRaisesTavrenError"), QStringLiteral("deep failure")},
        {"our exception, thrown directly", [] { WirefoldTestRaisesTavrenError(0); },
         QStringLiteral("WirefoldTestRaisesTavrenError"), QStringLiteral("/nowhere/file.wf")},
        {"foreign exception", [] { WirefoldTestThrowsForeign(); }, QStringLiteral("WirefoldTestThrowsForeign"),
         QStringLiteral("foreign failure")},
        {"thrown inside the standard library", [] { WirefoldTestIndexesOutOfRange({1, 2}); },
         QStringLiteral("WirefoldTestIndexesOutOfRange"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this flag a thrower that returned normally would skip the checks in the handler
        // and the case would pass.
        bool caught = false;
        try {
            c.thrower();
        } catch (const std::exception& e) {
            caught = true;
            // Another throw and catch in the handler must not take the trace away.
            try {
                throw std::logic_error("noise");
            } catch (const std::exception&) {
            }
            const TStackTrace trace = StackTraceOf(e);
            EXPECT_TRUE(NamesFunction(trace, c.function)) << qPrintable(trace.ToString());
            EXPECT_TRUE(trace.ToString().contains(c.function));
            // The wording of the library's own out_of_range text differs between implementations,
            // so that case gives no message to compare.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(ExceptionMessage(e), c.message);
            }
        }
        EXPECT_TRUE(caught);
    }
}

TEST(ErrorStackTrace, TravelsWithACopiedException)
{
    // Keeps the exception object alive after its handler has ended, so it can be thrown again
    // below.
    std::exception_ptr saved;
    try {
        WirefoldTestRaisesTavrenError(1);
    } catch (...) {
        saved = std::current_exception();
    }
    for (int i = 0; i < 20; ++i) // fill the per-thread record of recent throws
        try {
            throw std::runtime_error("later");
        } catch (...) {
        }
    try {
        // This is a throw of its own, yet the trace must still name the function that threw first.
        std::rethrow_exception(saved);
    } catch (const ETavrenError& e) {
        // The copy is made through the static type ETavrenError and has to carry both trace and
        // text with it.
        const ETavrenError copy = e;
        EXPECT_TRUE(NamesFunction(copy.StackTrace(), QStringLiteral("WirefoldTestRaisesTavrenError")));
        EXPECT_EQ(QString::fromUtf8(copy.what()), QStringLiteral("deep failure"));
    }
}

TEST(ErrorStackTrace, FromAnExceptionPointerOfAnyKind)
{
    std::exception_ptr ours, foreign, odd;
    try {
        WirefoldTestRaisesTavrenError(0);
    } catch (...) {
        ours = std::current_exception();
    }
    try {
        WirefoldTestThrowsForeign();
    } catch (...) {
        foreign = std::current_exception();
    }
    try {
        // An int has no what() and no base class to ask, so the text falls back to a fixed one
        // while the trace must still be there.
        throw 42;
    } catch (...) {
        odd = std::current_exception();
    }
    EXPECT_TRUE(NamesFunction(StackTraceOf(ours), QStringLiteral("WirefoldTestRaisesTavrenError")));
    EXPECT_TRUE(NamesFunction(StackTraceOf(foreign), QStringLiteral("WirefoldTestThrowsForeign")));
    EXPECT_FALSE(StackTraceOf(odd).IsEmpty());
    EXPECT_EQ(ExceptionMessage(ours), QStringLiteral("/nowhere/file.wf"));
    EXPECT_EQ(ExceptionMessage(foreign), QStringLiteral("foreign failure"));
    EXPECT_EQ(ExceptionMessage(odd), QStringLiteral("Unknown exception"));
    // A null pointer holds no exception: the result is an empty trace, not an error.
    EXPECT_TRUE(StackTraceOf(std::exception_ptr()).IsEmpty());
}

TEST(ErrorClasses, HierarchyAndFixedMessages)
{
    // Taking const Exception& makes the compiler check that each class passed here derives from
    // Exception; the cast then tells the two branches apart.
    auto isTavren = [](const Exception& e) { return dynamic_cast<const ETavrenError*>(&e) != nullptr; };
    EXPECT_TRUE(isTavren(EIngoreInfoError(QStringLiteral("x"))));
    EXPECT_TRUE(isTavren(EFileNotFoundError(QStringLiteral("x"))));
    EXPECT_TRUE(isTavren(EWorkerLoadPageException()));
    EXPECT_TRUE(isTavren(ENetworkServerError(404)));
    // These two derive from Exception directly, so a handler for ETavrenError does not catch them.
    EXPECT_FALSE(isTavren(EDirPathError()));
    EXPECT_FALSE(isTavren(EConvertError(QStringLiteral("x"))));

    EXPECT_EQ(EWorkerLoadPageException().Message(), QStringLiteral("Parse page XML data error!"));
    EXPECT_EQ(EDirPathError().Message(), QStringLiteral("Dir is Invalid."));
    EXPECT_EQ(ENetworkServerError(502).Message(), QStringLiteral("http response code = 502"));

    // what() returns plain chars, so the text must go out as UTF-8 and come back unchanged,
    // umlauts included.
    const QString umlauts = QStringLiteral("Datei \u00fcbergro\u00df");
    EXPECT_EQ(QString::fromUtf8(ETavrenError(umlauts).what()), umlauts);
}

TEST(ErrorClasses, RaiseAndAssertRoutines)
{
    EXPECT_THROW(RaiseIngoreInfoError(QStringLiteral("shown only")), EIngoreInfoError);
    // The derived class is caught first. With Exception ahead of it, an ETavrenError would land
    // there and the wrong type would go unnoticed. FAIL is reached if nothing is thrown at all.
    try {
        RaiseUnknownError();
        FAIL();
    } catch (const ETavrenError&) {
        FAIL() << "the unknown error is a plain exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error."));
    }
    try {
        RaiseError(QStringLiteral("plain"));
        FAIL();
    } catch (const ETavrenError&) {
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("plain"));
    }
    EXPECT_NO_THROW(AssertCondition(true, QStringLiteral("never")));
    try {
        AssertCondition2(false, QStringLiteral("Tavren/Unit.cpp: index out of range"));
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tavren/Unit.cpp: index out of range"));
    }
}

TEST(ErrorClasses, FreeObjectAndNilClearsTheVariable)
{
    // Counts living objects through an outside variable, so alive == 0 shows that the destructor
    // ran.
    struct Counted {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() { --*alive; }
    };
    int alive = 0;
    Counted* raw = new Counted(&alive);
    FreeObjectAndNil(raw);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(alive, 0);
    // Had the first call left the pointer set, this one would delete the object twice.
    FreeObjectAndNil(raw); // nothing held: nothing happens
    auto owned = std::make_unique<Counted>(&alive);
    FreeObjectAndNil(owned);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(alive, 0);
}

} // namespace
