#pragma once
// The program's exception classes. Every exception of ours records the stack of
// the place where it was constructed (thrown), so that an error report made later
// in a handler still shows where the failure happened. Exceptions of other code
// (the standard library, Qt) get their trace from the throw hook in the .cpp.
#include <QString>
#include <QByteArray>
#include <exception>
#include <vector>

// A captured call stack: raw return addresses, rendered to text on demand.
class TStackTrace {
public:
    TStackTrace() = default;
    explicit TStackTrace(std::vector<void*> frames) : FFrames(std::move(frames)) {}
    // Captures the calling thread's stack, leaving out the innermost `skip` frames
    // (the capturing code itself).
    static TStackTrace Capture(int skip = 0);

    bool IsEmpty() const { return FFrames.empty(); }
    const std::vector<void*>& Frames() const { return FFrames; }
    // One line per frame: "#n function (module+offset)"; C++ names demangled.
    QString ToString() const;
    // The demangled function names of the frames (empty text where none is known).
    QStringList FunctionNames() const;

private:
    std::vector<void*> FFrames;
};

// The base of every exception the program raises itself.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return FWhat.constData(); }
    // Where the exception was constructed.
    const TStackTrace& StackTrace() const { return FStackTrace; }

private:
    QString FMessage;
    QByteArray FWhat;
    TStackTrace FStackTrace;
};

// A text that is not a valid number (the conversion routines raise it).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failed assertion; assertions stay active in the product and are caught by handlers.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// An error whose message is fit to show to the user; it is also reported.
class ETavrenError : public Exception {
public:
    using Exception::Exception;
};

// A message that is shown to the user and not reported.
class EIngoreInfoError : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

// A missing file; the message is the file name.
class EFileNotFoundError : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

// A page whose XML cannot be read.
class EWorkerLoadPageException : public ETavrenError {
public:
    EWorkerLoadPageException() : ETavrenError(QStringLiteral("Parse page XML data error!")) {}
    using ETavrenError::ETavrenError;
};

// An invalid folder path.
class EDirPathError : public Exception {
public:
    EDirPathError() : Exception(QStringLiteral("Dir is Invalid.")) {}
    using Exception::Exception;
};

// A service answered with an unexpected HTTP status.
class ENetworkServerError : public ETavrenError {
public:
    explicit ENetworkServerError(int httpStatus)
        : ETavrenError(QStringLiteral("http response code = ") + QString::number(httpStatus)), HttpStatus(httpStatus) {}
    using ETavrenError::ETavrenError;
    // The status the reply came with; 0 when the error was raised with a message only.
    int HttpStatus = 0;
};

// The trace of the most recent throw on the calling thread, whatever its type.
const TStackTrace& LastThrowStackTrace();

// The best trace for a caught exception: its own for ours; for a foreign one the
// trace the throw hook recorded for that very object, else the thread's last throw.
TStackTrace StackTraceOf(const std::exception& e);

// The same for an exception held as a pointer (a handler's catch (...)).
TStackTrace StackTraceOf(std::exception_ptr e);

// The message of any caught exception as text: ours by Message(), others by what();
// an exception of no known kind gives "Unknown exception".
QString ExceptionMessage(const std::exception& e);
QString ExceptionMessage(std::exception_ptr e);
