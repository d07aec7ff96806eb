#include "Tavren/Tavren.Error.h"

#include <QStringList>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace {

constexpr int kMaxFrames = 64;

// Turns one line of backtrace_symbols ("module(mangled+0x1f) [0x...]") into
// the demangled function name and the rest for display.
struct TFrameText {
    QString Function;
    QString Module;
    QString Offset;
};

TFrameText ParseSymbolLine(const char* line)
{
    TFrameText r;
    const char* open = std::strchr(line, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    if (!open || !close) {
        r.Module = QString::fromLocal8Bit(line);
        return r;
    }
    r.Module = QString::fromLocal8Bit(line, int(open - line));
    const char* plus = open + 1;
    while (plus < close && *plus != '+' && *plus != '-')
        ++plus;
    const std::string mangled(open + 1, plus);
    r.Offset = QString::fromLatin1(plus, int(close - plus));
    if (!mangled.empty()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
        if (status == 0 && demangled)
            r.Function = QString::fromUtf8(demangled);
        else
            r.Function = QString::fromStdString(mangled);
        std::free(demangled);
    }
    return r;
}

std::vector<TFrameText> Symbolize(const std::vector<void*>& frames)
{
    std::vector<TFrameText> out;
    if (frames.empty())
        return out;
    char** symbols = backtrace_symbols(frames.data(), int(frames.size()));
    out.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        out.push_back(symbols ? ParseSymbolLine(symbols[i]) : TFrameText{});
    std::free(symbols);
    return out;
}

// The throw hook keeps the traces of the last few throws of each thread in fixed
// storage: it must not allocate (it also runs for std::bad_alloc).
struct TThrowRecord {
    const void* Object = nullptr;
    int Count = 0;
    void* Frames[kMaxFrames];
};

constexpr int kThrowRing = 8;
thread_local TThrowRecord tThrowRing[kThrowRing];
thread_local int tThrowNext = 0;
thread_local int tThrowTotal = 0;

} // namespace

// ---- TStackTrace ----

TStackTrace TStackTrace::Capture(int skip)
{
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    TStackTrace t;
    const int first = std::min(n, skip + 1); // + this function's own frame
    t.FFrames.assign(frames + first, frames + n);
    return t;
}

QStringList TStackTrace::FunctionNames() const
{
    QStringList names;
    for (const TFrameText& f : Symbolize(FFrames))
        names << f.Function;
    return names;
}

QString TStackTrace::ToString() const
{
    const std::vector<TFrameText> texts = Symbolize(FFrames);
    QString out;
    for (size_t i = 0; i < texts.size(); ++i) {
        const TFrameText& f = texts[i];
        out += QStringLiteral("#%1 0x%2 ").arg(i).arg(quintptr(FFrames[i]), 0, 16);
        out += f.Function.isEmpty() ? QStringLiteral("??") : f.Function;
        out += QStringLiteral(" (") + f.Module + f.Offset + QStringLiteral(")\n");
    }
    return out;
}

// ---- Exception ----

Exception::Exception(const QString& message)
    : FMessage(message), FWhat(message.toUtf8()), FStackTrace(TStackTrace::Capture(1))
{
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message)
{
    FMessage = message;
    FWhat = message.toUtf8();
}

// ---- traces of thrown objects ----

namespace {

const TThrowRecord* FindRecord(const void* object)
{
    const int n = std::min(tThrowTotal, kThrowRing);
    for (int k = 1; k <= n; ++k) {
        const TThrowRecord& r = tThrowRing[(tThrowNext - k + kThrowRing) % kThrowRing];
        if (r.Object == object)
            return &r;
    }
    return nullptr;
}

const TThrowRecord* LastRecord()
{
    if (tThrowTotal == 0)
        return nullptr;
    return &tThrowRing[(tThrowNext - 1 + kThrowRing) % kThrowRing];
}

TStackTrace ToTrace(const TThrowRecord* r)
{
    if (!r)
        return {};
    return TStackTrace(std::vector<void*>(r->Frames, r->Frames + r->Count));
}

void RecordThrow(void* object)
{
    TThrowRecord& r = tThrowRing[tThrowNext];
    tThrowNext = (tThrowNext + 1) % kThrowRing;
    ++tThrowTotal;
    r.Object = object;
    void* frames[kMaxFrames + 2];
    const int n = backtrace(frames, kMaxFrames + 2);
    // Leave out RecordThrow and the hook itself.
    const int first = std::min(n, 2);
    r.Count = n - first;
    std::memcpy(r.Frames, frames + first, sizeof(void*) * size_t(r.Count));
}

} // namespace

const TStackTrace& LastThrowStackTrace()
{
    thread_local TStackTrace last;
    last = ToTrace(LastRecord());
    return last;
}

TStackTrace StackTraceOf(const std::exception& e)
{
    if (auto* own = dynamic_cast<const Exception*>(&e))
        return own->StackTrace();
    // The hook saw the most-derived object's address.
    const void* object = dynamic_cast<const void*>(&e);
    if (const TThrowRecord* r = FindRecord(object))
        return ToTrace(r);
    return ToTrace(LastRecord());
}

QString ExceptionMessage(const std::exception& e)
{
    if (auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

TStackTrace StackTraceOf(std::exception_ptr e)
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e); // rethrowing records no new trace
    } catch (const std::exception& ex) {
        return StackTraceOf(ex);
    } catch (...) {
        return ToTrace(LastRecord());
    }
}

QString ExceptionMessage(std::exception_ptr e)
{
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ExceptionMessage(ex);
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// ---- the throw hook ----
// Defined in the program itself, so the linker and the dynamic loader bind every
// throw (ours, the standard library's, Qt's) to it; it records the stack and hands
// on to the runtime's own __cxa_throw.

namespace __cxxabiv1 {
extern "C" {

using TCxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

[[noreturn]] void __cxa_throw(void* thrownObject, std::type_info* type, void (*destructor)(void*))
{
    static std::atomic<TCxaThrow> real{nullptr};
    TCxaThrow fn = real.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<TCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
        if (!fn)
            std::abort(); // no runtime to throw with: nothing sensible is left
        real.store(fn, std::memory_order_release);
    }
    RecordThrow(thrownObject);
    fn(thrownObject, type, destructor);
    __builtin_unreachable();
}

} // extern "C"
} // namespace __cxxabiv1
