#pragma once
// The appender that writes one line per event into a file.
#include "Tavren/Tavren.Appender.h"
#include "Tavren/Tavren.PrintWriter.h"

#include <memory>

class TFileAppender : public TAppender {
public:
    explicit TFileAppender(const QString& fileName);
    ~TFileAppender() override;
    const QString& FileName() const { return FFilename; }

protected:
    void DoAppend(const TLoggingEvent* event) override;
    virtual std::unique_ptr<TAbstractPrintWriter> CreatePrintWriter();

private:
    QString FFilename;
    std::unique_ptr<TAbstractPrintWriter> FPrintWriter;
};
